# Tests of the correction of listening-speaking, follow-read, online-answer
# and video work, their check files, reference media and result JSON.

brelo_add_test(correct_result_json_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/correct_result_json_test.cpp
  LIBS brelo_correct
  LABELS parsers)

# Media are served by a small HTTP server of the test's own on 127.0.0.1.
brelo_add_test(ref_media_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ref_media_test.cpp
  LIBS brelo_correct brelo_http_test_servers
  LABELS parsers)

brelo_add_test(check_files_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/check_files_test.cpp
  LIBS brelo_correct brelo_http_test_servers
  LABELS parsers)

brelo_add_test(work_correct_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/work_correct_test.cpp
  LIBS brelo_correct brelo_standin_service brelo_standin_service_testing
  LABELS parsers processes threads)
brelo_embed_brand(work_correct_test)
add_dependencies(work_correct_test standin-service)

brelo_add_fuzzer(ref_media_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ref_media_fuzzer.cpp
  LIBS brelo_correct)
