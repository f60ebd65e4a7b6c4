# The collected-work details: the detail map and the published works (with
# pages reading while a worker merges), the merge rules on files that exist
# or not, the hand-correction results written into answer files and a real
# "workrecords.db", and the published works fetched from the stand-in.
brelo_add_test(work_details_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/work_details_test.cpp
  LIBS brelo_userdata
  LABELS threads)

brelo_add_test(merge_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/merge_rules_test.cpp
  LIBS brelo_userdata
  LABELS parsers)

brelo_add_test(manual_correct_result_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/manual_correct_result_test.cpp
  LIBS brelo_userdata
  LABELS parsers)

brelo_add_test(work_details_standin_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/work_details_standin_test.cpp
  LIBS brelo_userdata brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS processes)
brelo_embed_brand(work_details_standin_test)
add_dependencies(work_details_standin_test standin-service)

brelo_add_bench(work_details_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/work_details_bench.cpp
  LIBS brelo_userdata)
