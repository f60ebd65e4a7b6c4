# Page 3 of the assignment wizard (grades, books, chapter tree, resources)
# on the offscreen host against the stand-in service, with the demo teacher
# signed in; the chapter loads run on the page's worker.
brelo_add_test(third_select_book_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/third_select_book_test.cpp
  LIBS brelo_assign brelo_toolkit_testing brelo_skin_files brelo_standin_service_testing
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes parsers)
brelo_embed_brand(third_select_book_test)
add_dependencies(third_select_book_test standin-service)
