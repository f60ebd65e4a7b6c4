# Tests of the page-number controls and the loading and blank pages, on the
# offscreen host with the rendered skin; pictures are compared with
# references in golden/.
brelo_add_test(ui_pages_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_control_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pagination_ctrl_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/loading_page_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_skin_files)
brelo_tree_paths(ui_pages_test PRIVATE SOURCE UI_GOLDEN_DIR=${CMAKE_CURRENT_LIST_DIR}/golden)
