# Unit-test cards of the stand-in service corrected end to end: hand-ins
# listed and downloaded with the program's clients, read by the built card
# library and checked against each card's truth (plain build only, like the
# other tests that read whole cards).
brelo_add_test(unit_test_standin_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/unit_test_standin_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/card_package.cpp
  LIBS built_marksight_library brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing
  ENVIRONMENT MARKSIGHT_INSPECTION=off
  TIMEOUT 300)
brelo_embed_brand(unit_test_standin_cards_test)
add_dependencies(unit_test_standin_cards_test standin-service marksight)
