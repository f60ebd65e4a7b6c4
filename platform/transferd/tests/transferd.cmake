# Tests of the transfer library against servers on 127.0.0.1. Labelled
# threads: the notices cross the library's worker and notice threads.
brelo_add_test(transferd_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/syn_down_obj_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/down_loader_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/up_loader_test.cpp
  LIBS brelo_transferd brelo_http_test_servers
  LABELS threads
  TIMEOUT 60)

# The same library where libcurl cannot be loaded, in processes of their own:
# the first use fixes which library the table binds.
brelo_add_test(transferd_curl_missing_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/transferd_curl_missing_test.cpp
  LIBS brelo_transferd brelo_http_test_servers
  LABELS threads
  TIMEOUT 60)
