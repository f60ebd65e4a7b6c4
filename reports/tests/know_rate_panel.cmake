# The mastery-rate panel: its rows, rates and cells without a window, and
# the panel in the offscreen main frame against the stand-in service, with
# its export read back by the .xls writer's reader script.
brelo_add_test(know_rate_panel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/know_rate_panel_rows_test.cpp
  LIBS brelo_reports)
