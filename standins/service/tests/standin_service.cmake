# The stand-in service program, started by its tests as other folders' tests
# start it; and how fast it starts with its demo data.
brelo_add_test(standin_service_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_service_test.cpp
  LIBS brelo_standin_service brelo_standin_service_testing
  LABELS parsers processes)
brelo_embed_brand(standin_service_test)
add_dependencies(standin_service_test standin-service)
brelo_tree_paths(standin_service_test PRIVATE BUILD
  BRELO_STANDIN_SERVICE_PROGRAM=$<TARGET_FILE:standin-service>)

brelo_add_bench(standin_start_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/standin_start_bench.cpp
  LIBS brelo_standin_service_testing)
if(TARGET standin_start_bench)
  add_dependencies(standin_start_bench standin-service)
endif()
