# Tests of the answer-card correction against the stand-in service: every
# result with recognition scripted, and whole generated cards read by the
# built card library (plain build only: too slow for the sanitizer subsets,
# where the scripted cases cover the same roads).
set(CARD_CORRECT_TEST_LIBS brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing)

brelo_add_test(unit_test_correct_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/unit_test_correct_test.cpp ${CMAKE_CURRENT_LIST_DIR}/card_package.cpp
  LIBS built_picture_c_module ${CARD_CORRECT_TEST_LIBS}
  LABELS parsers processes)
brelo_embed_brand(unit_test_correct_test)
add_dependencies(unit_test_correct_test standin-service)

# cardgen and marksight are vezezevora's targets, made after this folder.
brelo_add_test(unit_test_correct_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/unit_test_correct_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/card_package.cpp
  LIBS built_marksight_library ${CARD_CORRECT_TEST_LIBS} cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off
  TIMEOUT 300)
brelo_embed_brand(unit_test_correct_cards_test)
add_dependencies(unit_test_correct_cards_test standin-service marksight)
