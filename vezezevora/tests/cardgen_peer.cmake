# Generated cards with and without the page-corner discs through our reading
# (whole cards, so no label).
if(NOT TARGET marksight_core OR NOT TARGET cardgen)
  return()
endif()

brelo_add_test(cardgen_peer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cardgen_peer_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
  LIBS marksight_core cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
