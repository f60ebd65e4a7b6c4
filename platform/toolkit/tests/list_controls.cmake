# Lists, combos, trees, progress bars, animations and the browser slot.
brelo_add_test(toolkit_list_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_controls_test.cpp
  LIBS brelo_toolkit_testing)
brelo_tree_paths(toolkit_list_controls_test PRIVATE SOURCE
  TOOLKIT_GOLDEN_DIR=${CMAKE_CURRENT_LIST_DIR}/golden)
