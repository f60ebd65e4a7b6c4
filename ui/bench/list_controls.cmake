# One scroll step of the virtualised views, rebuilt and painted offscreen:
# a list of 10,000 rows and a grid of 5,000 cells.
brelo_add_bench(ui_list_controls_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_controls_bench.cpp
  LIBS brelo_ui brelo_skin_files)
