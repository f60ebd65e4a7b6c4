# Page 3 of the assignment wizard (grades, books, chapter tree, resources)
# in the main window's tab 0 on the offscreen host against the stand-in
# service, with the demo teacher signed in (wizard_fixture.h); the chapter
# loads run on the page's worker.
brelo_add_test(third_select_book_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/third_select_book_test.cpp
  LIBS brelo_assign_wizard_fixture
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes parsers)
brelo_embed_brand(third_select_book_test)
add_dependencies(third_select_book_test standin-service)
