# Generated cards with printed faults through the library's first steps:
# corner marks, version mark and the binarised working card (whole cards, so
# no label).
if(NOT TARGET marksight_core OR NOT TARGET cardgen)
  return()
endif()

brelo_add_test(cardgen_faults_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cardgen_faults_test.cpp
  LIBS marksight_core cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
