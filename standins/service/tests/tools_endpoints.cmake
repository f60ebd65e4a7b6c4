# The tools host's section-chooser endpoints, asked as the web client asks
# them: its authentication query and the resource's version id.
brelo_add_test(tools_endpoints_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tools_endpoints_test.cpp
  LIBS brelo_standin_service_testing brelo_service
  LABELS parsers processes)
brelo_embed_brand(tools_endpoints_test)
add_dependencies(tools_endpoints_test standin-service)
