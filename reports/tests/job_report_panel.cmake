# The homework analysis: its numbers as plain functions, and the panel in
# an offscreen window on a real AnswerItemV3.db (manual clock, pictures of
# the chart kept as artifacts); its export through a scripted save dialog,
# read back by python3-xlrd.
brelo_add_test(job_report_panel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/error_rates_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/job_report_panel_test.cpp
  LIBS brelo_reports brelo_toolkit_testing brelo_skin_files brelo_xls_test_support
  LABELS parsers processes)
configure_file(${CMAKE_SOURCE_DIR}/platform/xls/tests/xls_read.py ${CMAKE_CURRENT_BINARY_DIR}/xls_read.py COPYONLY)
