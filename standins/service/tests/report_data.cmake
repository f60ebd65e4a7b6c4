# The demo data of the report page through the web client: the class
# report's recent weeks and hand-ins by module within the range, and the
# video answers' statuses, missing items and falling scores.
brelo_add_test(standin_report_data_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_data_test.cpp
  LIBS brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS parsers processes)
brelo_embed_brand(standin_report_data_test)
add_dependencies(standin_report_data_test standin-service)
