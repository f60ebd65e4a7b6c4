brelo_add_test(update_obj_parts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_obj_parts_test.cpp
  LIBS brelo_update_core
  LABELS parsers)

brelo_add_test(file_swap_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_swap_test.cpp
  LIBS brelo_update_core
  LABELS parsers)
