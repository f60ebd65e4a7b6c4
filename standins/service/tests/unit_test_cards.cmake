# The demo unit tests on answer cards: their papers' reference answers as the
# web client reads them, the generator's truth of every student's card, and
# the stored card corrections with their doodles.
brelo_add_test(standin_unit_test_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/unit_test_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/packages_test_support.cpp
  LIBS brelo_standin_service brelo_standin_service_testing brelo_service
  LABELS parsers processes)
brelo_embed_brand(standin_unit_test_cards_test)
add_dependencies(standin_unit_test_cards_test standin-service)
