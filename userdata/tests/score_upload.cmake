# The score upload: its bodies, totals and assessments, and its manager's
# queue with a routine of the test's own (score_upload_test); the four
# routines against the stand-in's image server and correction posts with a
# real Upload.db (score_upload_standin_test).
brelo_add_test(score_upload_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/score_upload_test.cpp
  LIBS brelo_userdata brelo_correct brelo_service
  LABELS threads)

brelo_add_test(score_upload_standin_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/score_upload_standin_test.cpp
  LIBS brelo_userdata brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS processes threads)
brelo_embed_brand(score_upload_standin_test)
add_dependencies(score_upload_standin_test standin-service)

# 45 answer cards uploaded through the manager to the stand-in.
brelo_add_bench(score_upload_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/score_upload_bench.cpp
  LIBS brelo_userdata brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing)
if(TARGET score_upload_bench)
  brelo_embed_brand(score_upload_bench)
  add_dependencies(score_upload_bench standin-service)
endif()
