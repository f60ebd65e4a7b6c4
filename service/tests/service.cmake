# Tests of the service client. The pure readers need nothing else; the
# operations run against the stand-in service started by each test, with the
# brand record linked in as the program links it.
brelo_add_test(service_answer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_answer_test.cpp
  LIBS brelo_service
  LABELS parsers)

# The link to the signed-in teacher, without the user object.
brelo_add_test(service_user_link_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_user_link_test.cpp
  LIBS brelo_service)

# brelo_service_standin_test(<name> LABELS ...): a test against the stand-in.
function(brelo_service_standin_test name)
  cmake_parse_arguments(S "" "" "LABELS" ${ARGN})
  brelo_add_test(${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp
    LIBS brelo_service brelo_standin_service brelo_standin_service_testing
    LABELS ${S_LABELS})
  brelo_embed_brand(${name})
  add_dependencies(${name} standin-service)
endfunction()

brelo_service_standin_test(web_api_token_test LABELS parsers processes)
brelo_service_standin_test(web_api_classes_test LABELS parsers processes)
brelo_service_standin_test(web_api_token_invalid_test LABELS parsers processes)
# Workers racing a re-sign-in.
brelo_service_standin_test(web_api_concurrency_test LABELS processes threads)

brelo_add_fuzzer(web_api_answer_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_api_answer_fuzzer.cpp
  LIBS brelo_service)

brelo_add_bench(web_api_get_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/web_api_get_bench.cpp
  LIBS brelo_service brelo_standin_service brelo_standin_service_testing)
if(TARGET web_api_get_bench)
  brelo_embed_brand(web_api_get_bench)
  add_dependencies(web_api_get_bench standin-service)
endif()
