# The homework operations against the stand-in: publishing, the published
# list with its cache, receivers, submissions and new-submission counts.
brelo_add_test(web_api_homework_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_api_homework_test.cpp ${CMAKE_CURRENT_LIST_DIR}/submission_rows.cpp
  LIBS brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS parsers processes)
brelo_embed_brand(web_api_homework_test)
add_dependencies(web_api_homework_test standin-service)
