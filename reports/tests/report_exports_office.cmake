# One export of each report view opened by LibreOffice: plain build only
# (no label), as the other office read-backs.
brelo_add_test(report_exports_office_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_exports_office_test.cpp
  LIBS brelo_reports brelo_xls_test_support
  TIMEOUT 300)
