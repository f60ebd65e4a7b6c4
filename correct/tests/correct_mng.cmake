# The correction manager with real threads against the stand-in service:
# downloads from its download host, corrections on the manager's pool.
brelo_add_test(correct_mng_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/correct_mng_test.cpp ${CMAKE_CURRENT_LIST_DIR}/correct_mng_pass.cpp
  LIBS built_marksight_library brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS threads processes
  ENVIRONMENT MARKSIGHT_INSPECTION=off
  TIMEOUT 180)
brelo_embed_brand(correct_mng_test)
add_dependencies(correct_mng_test standin-service marksight)

# Card submissions on one pool thread and on processors + 1, and the
# manager's own cost per record (correct/bench).
brelo_add_bench(correct_mng_bench
  SOURCES ${CMAKE_SOURCE_DIR}/correct/bench/correct_mng_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/correct_mng_pass.cpp
  LIBS built_marksight_library brelo_correct brelo_standin_service brelo_standin_service_testing cardgen)
if(TARGET correct_mng_bench)
  brelo_embed_brand(correct_mng_bench)
endif()
