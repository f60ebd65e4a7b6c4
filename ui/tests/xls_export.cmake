# The exports' one procedure: safe default names, the save dialog answered
# by a script, the blocks read back by python3-xlrd, the toast recorded.
brelo_add_test(ui_xls_export_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xls_export_test.cpp
  LIBS brelo_ui brelo_xls_test_support
  LABELS parsers processes)
configure_file(${CMAKE_SOURCE_DIR}/platform/xls/tests/xls_read.py ${CMAKE_CURRENT_BINARY_DIR}/xls_read.py COPYONLY)
