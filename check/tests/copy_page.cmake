# The copy page and its prompt dialog on the offscreen host, against the
# process-wide copy manager with a folder played as the USB disk.
brelo_add_test(synchronous_data_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/synchronous_data_page_test.cpp
  LIBS brelo_check brelo_toolkit_testing brelo_skin_files
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes parsers)
brelo_embed_brand(synchronous_data_page_test)

# Every picture the checking pages name is in the rendered skin (the ui
# folder's check, run over this folder).
brelo_add_test(check_skin_images_test
  SOURCES ${CMAKE_SOURCE_DIR}/ui/tests/skin_images_test.cpp
  LIBS brelo_toolkit brelo_skin_files)
brelo_tree_paths(check_skin_images_test PRIVATE SOURCE UI_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR})

# The copy page mid-copy with its progress prompt, and the question at exit,
# in the GTK host on the test display with screenshots kept as artifacts.
if(TARGET brelo_ui_gtk_snapshot)
  brelo_add_test(synchronous_data_page_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/synchronous_data_page_gtk_test.cpp
    LIBS brelo_check brelo_ui_gtk_snapshot
    # One pointer per display: tests that synthesize input take turns.
    RESOURCE_LOCK x_display)
  brelo_embed_brand(synchronous_data_page_gtk_test)
endif()
