# The score table export without windows: the save dialog answered by its
# script, toasts through the openers table, the files read back by the .xls
# writer's reader script (python3-xlrd), which sits beside the test.
brelo_add_test(score_export_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/score_export_test.cpp
  LIBS brelo_check brelo_xls_test_support
  LABELS processes)
brelo_embed_brand(score_export_test)
configure_file(${CMAKE_SOURCE_DIR}/platform/xls/tests/xls_read.py ${CMAKE_CURRENT_BINARY_DIR}/xls_read.py COPYONLY)
