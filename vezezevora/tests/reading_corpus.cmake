# The reading corpus: generated cards whose readings by the library are kept
# in golden/card_readings.txt. The test compares every card with it (one card
# of each group under the sanitizers); reading_corpus_tool writes the file
# again when a reading is meant to change.
if(NOT TARGET marksight_core OR NOT TARGET cardgen)
  return()
endif()

add_library(reading_corpus STATIC ${CMAKE_CURRENT_LIST_DIR}/reading_corpus.cpp)
target_include_directories(reading_corpus PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(reading_corpus PUBLIC marksight_core cardgen)

add_executable(reading_corpus_tool ${CMAKE_CURRENT_LIST_DIR}/reading_corpus_tool.cpp)
target_link_libraries(reading_corpus_tool PRIVATE reading_corpus Threads::Threads)

brelo_add_test(reading_corpus_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/reading_corpus_test.cpp
  LIBS reading_corpus
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off
  TIMEOUT 600)
brelo_tree_paths(reading_corpus_test PRIVATE SOURCE READING_CORPUS_GOLDEN=${CMAKE_CURRENT_LIST_DIR}/golden/card_readings.txt)
