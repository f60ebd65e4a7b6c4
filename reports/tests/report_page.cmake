# The report page: its completion statistics without a window, and the page
# in the offscreen main frame against the stand-in service (canned class
# reports), its exports read back by the .xls writer's reader script.
brelo_add_test(report_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_page_stats_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/report_page_test.cpp
  LIBS brelo_reports brelo_main_frame_fixture brelo_xls_test_support
  LABELS processes parsers
  TIMEOUT 300)
brelo_embed_brand(report_page_test)
add_dependencies(report_page_test standin-service)
configure_file(${CMAKE_SOURCE_DIR}/platform/xls/tests/xls_read.py ${CMAKE_CURRENT_BINARY_DIR}/xls_read.py COPYONLY)

# "查看" to the painted lists of 45 students against the stand-in
# (reports/bench).
brelo_add_bench(report_page_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/report_page_bench.cpp
  LIBS brelo_reports brelo_skin_files brelo_standin_service_testing brelo_toolkit_testing)
if(TARGET report_page_bench)
  brelo_embed_brand(report_page_bench)
  add_dependencies(report_page_bench standin-service)
endif()
