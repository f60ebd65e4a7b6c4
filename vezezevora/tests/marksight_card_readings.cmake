# Tests of the card readings of versions "1", "3" and "5": their decisions
# with the readers replaced, and whole generated cards through the built
# library.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(marksight_card_readings_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_card_readings_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# Whole generated cards through the built library: plain build only, as the
# readings' decisions above and each reader's own tests cover them under the
# sanitizers.
if(TARGET cardgen AND TARGET marksight)
  brelo_add_test(marksight_card_readings_cards_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_card_readings_cards_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
    LIBS marksight_core cardgen ${CMAKE_DL_LIBS}
    ENVIRONMENT MARKSIGHT_INSPECTION=off
    TIMEOUT 300)
  brelo_tree_paths(marksight_card_readings_cards_test PRIVATE BUILD MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>)
  add_dependencies(marksight_card_readings_cards_test marksight)
endif()
