# A unit test on answer cards collected by the user object against the
# stand-in, its cards read by the built card library, three of them spoilt
# through the stand-in's control.
brelo_add_test(collect_unit_test_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/collect_unit_test_test.cpp
  LIBS built_marksight_library brelo_userdata brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing
  ENVIRONMENT MARKSIGHT_INSPECTION=off
  LABELS processes
  TIMEOUT 300)
brelo_embed_brand(collect_unit_test_test)
add_dependencies(collect_unit_test_test standin-service marksight)
