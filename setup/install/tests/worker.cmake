# The installation worker on payloads built in the test (python3's zipfile
# through the archive tests' fixture), each test in a fresh home.
add_library(brelo_install_worker_test_support STATIC EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/worker_test_support.cpp
  ${CMAKE_SOURCE_DIR}/shell/tests/zip_test_archives.cpp)
target_include_directories(brelo_install_worker_test_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(brelo_install_worker_test_support PUBLIC brelo_install_core brelo_win GTest::gtest)
brelo_test_compile_options(brelo_install_worker_test_support)
brelo_tree_paths(brelo_install_worker_test_support PRIVATE SOURCE
  ZIP_FIXTURE_SCRIPT=${CMAKE_SOURCE_DIR}/shell/tests/zip_fixture.py)

brelo_add_test(worker_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/worker_test.cpp
  LIBS brelo_install_worker_test_support brelo_store
  LABELS threads
  TIMEOUT 120)
brelo_embed_brand(worker_test ID 177)
