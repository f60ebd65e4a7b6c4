# Unit-test hand-ins spoilt through the control endpoint: the truth it
# tells, the requests it refuses, and the packages made afterwards read by
# the program's correction with the built card library (plain build only,
# like the other tests that read whole cards).
brelo_add_test(standin_defective_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/defective_cards_test.cpp ${CMAKE_SOURCE_DIR}/correct/tests/card_package.cpp
  LIBS built_marksight_library brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing
  ENVIRONMENT MARKSIGHT_INSPECTION=off
  TIMEOUT 300)
brelo_embed_brand(standin_defective_cards_test)
add_dependencies(standin_defective_cards_test standin-service marksight)
