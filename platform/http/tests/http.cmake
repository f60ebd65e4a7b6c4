# Tests of platform/http against servers on loopback addresses, the URL
# fuzzer and the transfer benchmark.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

add_library(brelo_http_test_servers STATIC ${CMAKE_CURRENT_LIST_DIR}/local_servers.cpp)
target_link_libraries(brelo_http_test_servers PUBLIC brelo_http PkgConfig::HTTPLIB Threads::Threads)

brelo_add_test(http_url_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_url_test.cpp
  LIBS brelo_http
  LABELS parsers)

foreach(name http_connect_test http_download_test http_get_text_test http_post_request_test
             http_service_address_test http_progress_window_test http_transfer_test)
  brelo_add_test(${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp
    LIBS brelo_http_test_servers
    LABELS threads
    TIMEOUT 60)
endforeach()

# The table of libcurl's functions, bound to libcurl and, in a process of its
# own, to a library that is not there.
brelo_add_test(http_curl_functions_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_curl_functions_test.cpp
  LIBS brelo_http
  LABELS threads)
brelo_add_test(http_curl_missing_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_curl_missing_test.cpp
  LIBS brelo_http_test_servers
  LABELS threads
  TIMEOUT 60)

brelo_add_fuzzer(http_url_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_url_fuzzer.cpp
  LIBS brelo_http)

brelo_add_bench(http_transfer_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/http_transfer_bench.cpp
  LIBS brelo_http_test_servers)
