# The update host's program release: the documents, `standin-service
# release`, ranges, the test faults and refused paths.
brelo_add_test(standin_update_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_host_test.cpp
  LIBS brelo_standin_service_testing brelo_http brelo_win
  LABELS processes)
brelo_embed_brand(standin_update_host_test)
target_compile_definitions(standin_update_host_test PRIVATE BRELO_EXPECTED_RELEASE_VERSION="${PROJECT_VERSION}")
