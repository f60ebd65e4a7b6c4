# Benchmark of corner location and straightening on generated cards, beside
# the time to decode the same JPEG files.
if(NOT TARGET marksight_core OR NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/../tests/cardgen.cmake)
  return()
endif()

brelo_add_bench(corners_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/corners_bench.cpp
  LIBS marksight_core cardgen Threads::Threads)
