# Tests of the image codec against OpenCV's own decoder and encoder: tables
# of layouts and damaged files under the sanitizers, the card generator's
# cards in the plain build only.
if(NOT TARGET marksight_codec)
  return()
endif()

# TurboJPEG writes the test files of layouts OpenCV cannot write (CMYK,
# every subsampling).
pkg_check_modules(MARKSIGHT_TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
add_library(codec_test_files STATIC ${CMAKE_CURRENT_LIST_DIR}/codec_test_files.cpp)
target_link_libraries(codec_test_files PUBLIC marksight_codec PkgConfig::OPENCV PRIVATE PkgConfig::MARKSIGHT_PNG
  PkgConfig::MARKSIGHT_TURBOJPEG)

brelo_add_test(codec_decode_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_decode_test.cpp
  LIBS codec_test_files PkgConfig::MARKSIGHT_PNG PkgConfig::MARKSIGHT_TURBOJPEG
  LABELS parsers)

# The generator's cards: plain build only, as the tables above cover the
# layouts and the damage under the sanitizers far more cheaply.
if(TARGET cardgen AND TARGET marksight_core)
  brelo_add_test(codec_cards_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_cards_test.cpp
    LIBS marksight_codec marksight_core cardgen
    ENVIRONMENT MARKSIGHT_INSPECTION=off
    TIMEOUT 300)
endif()
