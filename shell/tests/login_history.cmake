# The login history and settings-file routines read and write XML through
# CMarkup.
target_link_libraries(brelo_shell PUBLIC brelo_markup)

brelo_add_test(login_history_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_history_test.cpp
  LIBS brelo_shell
  LABELS parsers)
