# The copy page and the copy prompt are windows: the user data links the
# program's controls.
target_link_libraries(brelo_userdata PUBLIC brelo_ui)

# The copy page and its prompt dialog on the offscreen host, against the
# process-wide copy manager with a folder played as the USB disk.
brelo_add_test(synchronous_data_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/synchronous_data_page_test.cpp
  LIBS brelo_userdata brelo_toolkit_testing brelo_skin_files
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes parsers)
brelo_embed_brand(synchronous_data_page_test)
