# The browser view and its client. The error numbers are a pure table.
brelo_add_test(web_load_error_codes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/load_error_codes_test.cpp
  LIBS brelo_web
  LABELS parsers)
