# The unit-test cards of the homework packages, fetched over loopback and
# read back through the built answer-card library to each student's code and
# answers: whole cards, so plain build only.
if(TARGET marksight)
  pkg_check_modules(BRELO_STANDIN_READBACK_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
  brelo_add_test(standin_packages_readback_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/packages_readback_test.cpp ${CMAKE_CURRENT_LIST_DIR}/packages_test_support.cpp
    LIBS brelo_standin_service_testing brelo_shell cardgen PkgConfig::BRELO_STANDIN_READBACK_SQLITE
      marksight_test_support ${CMAKE_DL_LIBS}
    ENVIRONMENT MARKSIGHT_INSPECTION=off
    TIMEOUT 300)
  brelo_tree_paths(standin_packages_readback_test PRIVATE BUILD
    MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>)
  add_dependencies(standin_packages_readback_test marksight standin-service)
endif()
