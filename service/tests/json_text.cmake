# The client's JSON reader and writer, also under a comma-decimal locale.
brelo_add_test(json_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/json_text_test.cpp
  LIBS brelo_service
  LABELS parsers)
