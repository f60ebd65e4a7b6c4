# Unit tests and self-study against the stand-in's own state: the classes'
# unit tests and books, hand-ins to a test or a chapter, new hand-in counts.
brelo_add_test(web_api_unit_tests_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_api_unit_tests_test.cpp
  LIBS brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS parsers processes)
brelo_embed_brand(web_api_unit_tests_test)
add_dependencies(web_api_unit_tests_test standin-service)
