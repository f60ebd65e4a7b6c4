# The card progress file: its bytes, round trips and damaged files; a fuzzer
# over its reader.
brelo_add_test(card_progress_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/card_progress_record_test.cpp
  LIBS brelo_correct
  LABELS parsers)

brelo_add_fuzzer(card_progress_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/card_progress_fuzzer.cpp
  LIBS brelo_correct)
