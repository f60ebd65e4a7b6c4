# The settings and upload databases on real database files, older layouts
# and damaged files included.
brelo_add_test(setting_db_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/setting_db_test.cpp
  LIBS brelo_store)
