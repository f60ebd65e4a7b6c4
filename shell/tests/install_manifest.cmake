# Tests of the installed-files list.
brelo_add_test(install_manifest_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/install_manifest_test.cpp
  LIBS brelo_shell
  LABELS parsers)
