# The installation worker on payloads built in the test (python3's zipfile
# through the archive tests' fixture), each test in a fresh home; an install's
# life through the updater's swap and `uninstall`'s removal.
add_library(brelo_install_worker_test_support STATIC EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/worker_test_support.cpp
  ${CMAKE_SOURCE_DIR}/shell/tests/zip_test_archives.cpp)
target_include_directories(brelo_install_worker_test_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(brelo_install_worker_test_support PUBLIC brelo_install_core brelo_uninstall_core brelo_win
  GTest::gtest)
brelo_test_compile_options(brelo_install_worker_test_support)
brelo_tree_paths(brelo_install_worker_test_support PRIVATE SOURCE
  ZIP_FIXTURE_SCRIPT=${CMAKE_SOURCE_DIR}/shell/tests/zip_fixture.py)

brelo_add_test(worker_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/worker_test.cpp
  LIBS brelo_install_worker_test_support brelo_store
  LABELS threads
  TIMEOUT 120)
brelo_embed_brand(worker_test ID 177)

# Installs a payload file under a size limit or as another user.
add_executable(worker_install_child EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/worker_install_child.cpp)
target_link_libraries(worker_install_child PRIVATE brelo_install_core brelo_win)
brelo_embed_brand(worker_install_child ID 177)

# A full disk and an unwritable folder in a child, a program running from
# the folder through a reinstall, the built `update` against the stand-in.
brelo_add_test(worker_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/worker_process_test.cpp
  LIBS brelo_install_worker_test_support brelo_standin_service_testing
  LABELS processes
  TIMEOUT 180)
brelo_embed_brand(worker_process_test ID 177)
brelo_tree_paths(worker_process_test PRIVATE BUILD
  INSTALL_CHILD=$<TARGET_FILE:worker_install_child>
  UPDATE_PROGRAM=$<TARGET_FILE:update>
  STUB_2009=$<TARGET_FILE:update_check_stub_2009>)
add_dependencies(worker_process_test worker_install_child update update_check_stub_2009 standin-service)
