# Homework packages: loading an unpacked package for each work type, and
# unpacking "Res.zip" (on archives that python3's zipfile makes, through the
# archive reader's test helpers); a fuzzer over the loaders.
brelo_add_test(work_package_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/work_package_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/work_package_unpack_test.cpp
          ${CMAKE_SOURCE_DIR}/shell/tests/zip_test_archives.cpp
  LIBS brelo_correct
  LABELS parsers processes)
brelo_tree_paths(work_package_test PRIVATE SOURCE
  ZIP_FIXTURE_SCRIPT=${CMAKE_SOURCE_DIR}/shell/tests/zip_fixture.py)

brelo_add_fuzzer(work_package_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/work_package_fuzzer.cpp
  LIBS brelo_correct)
