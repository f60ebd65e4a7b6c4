# The homework analysis: its numbers as plain functions, and the panel in
# an offscreen window on a real AnswerItemV3.db (manual clock, pictures of
# the chart kept as artifacts).
brelo_add_test(job_report_panel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/error_rates_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/job_report_panel_test.cpp
  LIBS brelo_reports brelo_toolkit_testing brelo_skin_files)
