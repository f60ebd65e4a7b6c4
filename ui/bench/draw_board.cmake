# The drawing board: a pen segment and the repaint it causes on a large board.
brelo_add_bench(ui_draw_board_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/draw_board_bench.cpp
  LIBS brelo_ui brelo_skin_files)
