# The reports' slow-call cover on a manual clock in an offscreen window.
brelo_add_test(report_service_call_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_service_call_test.cpp
  LIBS brelo_reports brelo_toolkit_testing brelo_skin_files)
