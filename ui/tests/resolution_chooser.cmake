# The resolution chooser on the offscreen host with a stand-in display.
brelo_add_test(ui_resolution_chooser_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolution_chooser_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_skin_files)
