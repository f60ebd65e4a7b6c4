# The work records database on real database files: older layouts migrated,
# damaged and foreign files, a second handle, threads sharing the connection.
pkg_check_modules(BRELO_WORK_RECORDS_TEST_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)

brelo_add_test(work_records_db_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/work_records_db_test.cpp
  LIBS brelo_store PkgConfig::BRELO_WORK_RECORDS_TEST_JSONCPP
  LABELS parsers threads)

brelo_add_fuzzer(work_records_db_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/work_records_db_fuzzer.cpp
  LIBS brelo_store PkgConfig::BRELO_WORK_RECORDS_TEST_JSONCPP)
