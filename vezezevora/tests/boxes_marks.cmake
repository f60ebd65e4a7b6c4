# Tests of the box contrast measurement, the marked-option decision and the
# block reading against a key column, on drawn boxes.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(boxes_marks_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_marks_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
