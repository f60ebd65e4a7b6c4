# The message store and the copy-data text registry.
brelo_add_test(msg_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/msg_store_test.cpp
  LIBS brelo_shell
  LABELS threads)
