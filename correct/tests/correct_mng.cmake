# The correction manager with real threads against the stand-in service:
# downloads from its download host, corrections on the manager's pool.
brelo_add_test(correct_mng_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/correct_mng_test.cpp ${CMAKE_CURRENT_LIST_DIR}/correct_mng_pass.cpp
  LIBS brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS threads processes
  TIMEOUT 180)
brelo_embed_brand(correct_mng_test)
add_dependencies(correct_mng_test standin-service)
