# The relation cache on real database files, damaged ones included, and
# threads sharing its connection.
pkg_check_modules(BRELO_USERDATA_TEST_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)

brelo_add_test(user_relation_db_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_relation_db_test.cpp
  LIBS brelo_store PkgConfig::BRELO_USERDATA_TEST_JSONCPP
  LABELS parsers threads)
