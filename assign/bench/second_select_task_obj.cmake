# A scroll step of page 2's class grid holding 500 classes, offscreen.
brelo_add_bench(second_select_task_obj_scroll_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/second_select_task_obj_scroll_bench.cpp
  LIBS brelo_assign brelo_skin_files)
