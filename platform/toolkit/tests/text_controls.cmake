# Tests of the text controls and scroll bars: the editing model as tables,
# edits, rich edits and scroll bars worked in offscreen windows, and one
# golden picture.
brelo_add_test(toolkit_text_editing_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_editing_test.cpp
  LIBS brelo_toolkit
  LABELS parsers)

brelo_add_test(toolkit_text_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_controls_test.cpp ${CMAKE_CURRENT_LIST_DIR}/scroll_bar_test.cpp
  LIBS brelo_toolkit_testing)
brelo_tree_paths(toolkit_text_controls_test PRIVATE SOURCE
  TOOLKIT_GOLDEN_DIR=${CMAKE_CURRENT_LIST_DIR}/golden)
