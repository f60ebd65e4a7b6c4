# Skin archives read as a toolkit resource source; windows built from a
# skin in an archive made at test time.
target_link_libraries(brelo_shell PUBLIC brelo_toolkit)

brelo_add_test(zip_resource_source_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_resource_source_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/zip_test_archives.cpp
  LIBS brelo_shell brelo_toolkit_testing
  LABELS parsers threads processes)
brelo_tree_paths(zip_resource_source_test PRIVATE SOURCE
  ZIP_FIXTURE_SCRIPT=${CMAKE_CURRENT_LIST_DIR}/zip_fixture.py)
