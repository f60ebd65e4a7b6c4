# The .xls writer: in-process tests of the records, texts, names, bounds,
# failures and the compound file, read back by our own record parser,
# libgsf, python3-xlrd and python3-olefile; a separate executable converts
# the same fixtures with LibreOffice; a benchmark against python3-xlwt.
pkg_check_modules(BRELO_XLS_TEST_GSF REQUIRED IMPORTED_TARGET libgsf-1)
pkg_check_modules(BRELO_XLS_TEST_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)

add_library(brelo_xls_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/xls_fixtures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xls_read_back.cpp)
target_link_libraries(brelo_xls_test_support PUBLIC brelo_xls brelo_test_env
  PkgConfig::BRELO_XLS_TEST_GSF PkgConfig::BRELO_XLS_TEST_JSONCPP GTest::gtest)
# The readers' script sits beside the test executables, which find it there.
configure_file(${CMAKE_CURRENT_LIST_DIR}/xls_read.py ${CMAKE_CURRENT_BINARY_DIR}/xls_read.py COPYONLY)

brelo_add_test(xls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xls_test.cpp ${CMAKE_CURRENT_LIST_DIR}/xls_file_test.cpp
  LIBS brelo_xls_test_support
  LABELS parsers processes)

# Saves where libgsf cannot be loaded: a program that does not link it.
brelo_add_test(xls_without_gsf_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xls_without_gsf_test.cpp
  LIBS brelo_xls ${CMAKE_DL_LIBS}
  LABELS parsers)
target_include_directories(xls_without_gsf_test SYSTEM PRIVATE
  $<TARGET_PROPERTY:PkgConfig::BRELO_XLS_GSF,INTERFACE_INCLUDE_DIRECTORIES>)

# LibreOffice converts the same fixtures; no label keeps it out of the
# sanitizer subsets.
brelo_add_test(xls_office_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xls_office_test.cpp
  LIBS brelo_xls_test_support
  TIMEOUT 300)

# Our writer against python3-xlwt on the same values; never run by ctest.
brelo_add_bench(xls_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/xls_bench.cpp
  LIBS brelo_xls)
if(BRELO_BENCH)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/../bench/xlwt_bench.py ${CMAKE_CURRENT_BINARY_DIR}/xlwt_bench.py
    COPYONLY)
endif()
