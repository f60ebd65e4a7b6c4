# The words of the command line. Their answers need an install and a server;
# they are tested with the check (update_check_server_test).
brelo_add_test(command_words_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_words_test.cpp
  LIBS brelo_update_core
  LABELS parsers)
