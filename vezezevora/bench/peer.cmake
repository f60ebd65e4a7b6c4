# The readers' benchmark beside a public OMR detector (AMC-detect, fetched
# by hand with bench/peer/fetch_peer.sh): whole-card reading, exact-match
# and box rates per generator condition, against the JPEG decode floor.
if(NOT TARGET marksight_core OR NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/../tests/cardgen.cmake)
  return()
endif()

brelo_add_bench(peer_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/peer/peer_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/peer/amc_driver.cpp
  LIBS marksight_core cardgen reading_corpus Threads::Threads)
