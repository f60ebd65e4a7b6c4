# Tests of the toolkit: pure parts as tables, windows on the offscreen host.
brelo_add_test(toolkit_parsing_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_string_test.cpp ${CMAKE_CURRENT_LIST_DIR}/attribute_values_test.cpp
  LIBS brelo_toolkit
  LABELS parsers)

brelo_add_test(toolkit_layout_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_test.cpp
  LIBS brelo_toolkit_testing)

brelo_add_test(toolkit_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/controls_test.cpp ${CMAKE_CURRENT_LIST_DIR}/notify_test.cpp
  LIBS brelo_toolkit_testing)

brelo_add_test(toolkit_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp ${CMAKE_CURRENT_LIST_DIR}/timer_test.cpp
  LIBS brelo_toolkit_testing)

# Labelled parsers: it feeds the picture decoder files that are not pictures.
# The fonts' first load runs in a copy of the program (processes).
brelo_add_test(toolkit_paint_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/paint_test.cpp
  LIBS brelo_toolkit_testing
  LABELS parsers processes
  CHILD_CASES "ToolkitFontsFreshProcess.*")
brelo_tree_paths(toolkit_paint_test PRIVATE SOURCE TOOLKIT_GOLDEN_DIR=${CMAKE_CURRENT_LIST_DIR}/golden)

brelo_add_fuzzer(toolkit_image_string_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_string_fuzzer.cpp
  LIBS brelo_toolkit)

include(${CMAKE_CURRENT_LIST_DIR}/text_controls.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/list_controls.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/child_window.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/skin.cmake)
