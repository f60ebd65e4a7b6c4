# Tests of the inspection context, the inspection display hook, the
# local-mean binarisations and the median filter.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(common_binarize_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/common_binarize_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(common_inspection_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/common_inspection_test.cpp
  LIBS marksight_core
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# Starts a private X server (Xvfb) when one is installed.
brelo_add_test(common_display_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/common_display_test.cpp
  LIBS marksight_core
  LABELS processes)

brelo_add_test(common_filters_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/common_filters_test.cpp
  LIBS marksight_core
  LABELS parsers)
