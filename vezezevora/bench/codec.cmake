# Benchmark of the image codec's JPEG decoding against cv::imdecode on the
# generator's cards.
if(NOT TARGET marksight_codec OR NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/../tests/cardgen.cmake)
  return()
endif()

brelo_add_bench(codec_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_bench.cpp
  LIBS marksight_codec cardgen Threads::Threads)
