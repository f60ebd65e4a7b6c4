# The command texts, score records and answers the service object reads.
brelo_add_test(heirloom_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/heirloom_text_test.cpp
  LIBS brelo_heirloom_text
  LABELS parsers)

brelo_add_fuzzer(heirloom_text_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/heirloom_text_fuzzer.cpp
  LIBS brelo_heirloom_text)
