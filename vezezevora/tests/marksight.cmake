# Tests of the library boundary, result forms, template database, image
# loading, downloads, corner operations and the recognition driver, and the
# fuzzer that feeds arbitrary files to the image operations.
if(NOT TARGET marksight_core)
  return()
endif()

pkg_check_modules(MARKSIGHT_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(marksight_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/marksight_test_support.cpp)
target_link_libraries(marksight_test_support PUBLIC marksight_core brelo_test_env PkgConfig::MARKSIGHT_HTTPLIB
  PkgConfig::OPENCV Threads::Threads)

brelo_add_test(marksight_json_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_json_test.cpp
  LIBS marksight_core
  LABELS parsers)

brelo_add_test(marksight_database_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_database_test.cpp
  LIBS marksight_core
  LABELS parsers)

brelo_add_test(marksight_image_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_image_test.cpp
  LIBS marksight_core PkgConfig::OPENCV
  LABELS parsers)

brelo_add_test(marksight_download_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_download_test.cpp
  LIBS marksight_test_support
  LABELS parsers processes threads
  TIMEOUT 60)

if(TARGET marksight)
  brelo_add_test(marksight_object_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_object_test.cpp
    LIBS marksight_test_support ${CMAKE_DL_LIBS}
    LABELS parsers processes
    ENVIRONMENT MARKSIGHT_INSPECTION=off)
  brelo_tree_paths(marksight_object_test PRIVATE BUILD MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>)
  add_dependencies(marksight_object_test marksight)
endif()

if(TARGET cardgen)
  # Whole generated cards through the driver: too slow for the sanitizer
  # subsets, whose fuzzers feed the same road arbitrary images instead.
  brelo_add_test(marksight_recognition_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_recognition_test.cpp
    LIBS marksight_test_support cardgen
    TIMEOUT 120)

  brelo_add_test(marksight_corners_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_corners_test.cpp
    LIBS marksight_test_support cardgen
    LABELS parsers processes)
endif()

if(TARGET cardgen AND TARGET marksight)
  # A card-preparation tool in miniature: loads libmarksight.so and learns
  # one blank card, showing the "mattmp" window when a display is reachable.
  add_executable(learn_template_driver ${CMAKE_CURRENT_LIST_DIR}/learn_template_driver.cpp)
  target_include_directories(learn_template_driver PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(learn_template_driver PRIVATE PkgConfig::OPENCV ${CMAKE_DL_LIBS})

  # Learning from whole generated cards, through the built library, and the
  # driver's window on a private X server: outside the sanitizer subsets.
  brelo_add_test(marksight_learning_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_learning_test.cpp
    LIBS marksight_test_support cardgen ${CMAKE_DL_LIBS}
    ENVIRONMENT MARKSIGHT_INSPECTION=off
    TIMEOUT 180)
  brelo_tree_paths(marksight_learning_test PRIVATE BUILD MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>)
  add_dependencies(marksight_learning_test marksight learn_template_driver)
endif()

brelo_add_test(marksight_crop_name_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_crop_name_test.cpp
  LIBS marksight_core
  LABELS threads)

brelo_add_fuzzer(marksight_image_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_image_fuzzer.cpp
  LIBS marksight_core)
