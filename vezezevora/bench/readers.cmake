# Benchmark of the readers of a straightened card (answer code second pass,
# lattice branch, fixed-layout answers): time per card and exact-read rate
# per degradation of the generator.
if(NOT TARGET marksight_core OR NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/../tests/cardgen.cmake)
  return()
endif()

brelo_add_bench(readers_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/readers_bench.cpp
  LIBS marksight_core cardgen Threads::Threads)
