# The copy page and its prompt dialog on the offscreen host, against the
# process-wide copy manager with a folder played as the USB disk.
brelo_add_test(synchronous_data_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/synchronous_data_page_test.cpp
  LIBS brelo_check brelo_toolkit_testing brelo_skin_files
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes parsers)
brelo_embed_brand(synchronous_data_page_test)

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
