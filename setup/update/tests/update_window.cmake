# The updater's window on the offscreen host with the skin the program
# links (ZIPRES/178) and the brand of `update` (JSON/141); the check and
# the worker are the test's own.
brelo_add_test(update_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_window_test.cpp
  LIBS brelo_update_window brelo_toolkit_testing
  LABELS threads)
brelo_embed_brand(update_window_test ID 141)
brelo_embed_update_skin(update_window_test)
