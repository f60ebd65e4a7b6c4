# Tests of the answer-card display and the drawing board of the marking
# pages, on the offscreen host with the rendered skin.
brelo_add_test(ui_marking_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_display_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/draw_board_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_skin_files)

# The same controls in the GTK host on the test display, with a generated
# answer card; screenshots are kept. Needs DISPLAY (Xvfb in CI).
if(TARGET brelo_toolkit_gtk)
  brelo_add_test(ui_marking_controls_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/marking_controls_gtk_test.cpp
    LIBS brelo_ui brelo_ui_gtk_snapshot cardgen
    RESOURCE_LOCK x_display)
endif()
