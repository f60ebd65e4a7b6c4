# Tests of the transfer library against servers on 127.0.0.1. Labelled
# threads: the notices cross the library's worker and notice threads.
brelo_add_test(transferd_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/syn_down_obj_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/down_loader_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/up_loader_test.cpp
  LIBS brelo_transferd brelo_http_test_servers
  LABELS threads
  TIMEOUT 60)
