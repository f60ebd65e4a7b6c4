# The homework packages of the download host and the simulate command.
brelo_add_test(standin_packages_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/packages_test.cpp ${CMAKE_CURRENT_LIST_DIR}/packages_test_support.cpp
  LIBS brelo_standin_service brelo_standin_service_testing brelo_correct marksight_core cardgen
  LABELS parsers processes
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
brelo_embed_brand(standin_packages_test)
add_dependencies(standin_packages_test standin-service)
brelo_tree_paths(standin_packages_test PRIVATE BUILD
  BRELO_STANDIN_SERVICE_PROGRAM=$<TARGET_FILE:standin-service>)
