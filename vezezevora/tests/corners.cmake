# Tests of corner-mark location, the finder-pattern search and the
# perspective correction, on synthetic drawings and generated cards, and the
# fuzzer that feeds arbitrary images to the corner search and the version
# mark.
if(NOT TARGET marksight_core)
  return()
endif()

# Synthetic drawings shared with the layout tests.
add_library(corners_test_drawing STATIC ${CMAKE_CURRENT_LIST_DIR}/corners_test_drawing.cpp)
target_link_libraries(corners_test_drawing PUBLIC PkgConfig::OPENCV)
target_include_directories(corners_test_drawing PUBLIC ${CMAKE_SOURCE_DIR})

brelo_add_test(corners_finder_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/corners_finder_test.cpp
  LIBS marksight_core corners_test_drawing
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(corners_location_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/corners_location_test.cpp
  LIBS marksight_core corners_test_drawing
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(corners_perspective_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/corners_perspective_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(corners_odd_images_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/corners_odd_images_test.cpp
  LIBS marksight_core corners_test_drawing
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# Accuracy on cards from the generator (vezezevora/tests/cardgen); plain
# build only, as the odd-image tests and the fuzzer cover faults under the
# sanitizers far more cheaply than generated scans.
if(TARGET cardgen)
  brelo_add_test(corners_cards_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/corners_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
    LIBS marksight_core cardgen
    ENVIRONMENT MARKSIGHT_INSPECTION=off)
endif()

brelo_add_fuzzer(corners_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/corners_fuzzer.cpp
  LIBS marksight_core)
