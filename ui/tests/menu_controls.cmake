# Tests of the popup menu and the basic controls: offscreen windows, one
# golden picture of a menu (references in tests/golden/).
# Labelled parsers: it feeds the picture control a file that is no picture.
brelo_add_test(ui_basic_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/basic_controls_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_skin_files
  LABELS parsers)

brelo_add_test(ui_menu_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp
  LIBS brelo_ui brelo_toolkit_testing)
brelo_tree_paths(ui_menu_test PRIVATE SOURCE UI_GOLDEN_DIR=${CMAKE_CURRENT_LIST_DIR}/golden)
