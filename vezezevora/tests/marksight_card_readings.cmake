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
