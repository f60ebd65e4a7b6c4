# Collection of submitted work: the receive map and its state table, the
# correction drive, re-correction from a real work-records file and the
# stored results replaced as one (offline, with a correction the tests hold);
# and, against the stand-in service with the real correction, a published
# homework collected end to end, offline again, a repeated submission, and a
# collection killed while it stores.
brelo_add_test(collection_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection_test.cpp
  LIBS brelo_userdata brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS threads parsers)
brelo_embed_brand(collection_test)

brelo_add_test(collection_standin_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection_standin_test.cpp
  LIBS brelo_userdata brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS processes parsers
  TIMEOUT 300
  CHILD_CASES "CollectionChild.*")
brelo_embed_brand(collection_standin_test)
add_dependencies(collection_standin_test standin-service)

brelo_add_bench(collection_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/collection_bench.cpp
  LIBS brelo_userdata brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing)
if(TARGET collection_bench)
  brelo_embed_brand(collection_bench)
  add_dependencies(collection_bench standin-service)
endif()
