# The ZIP archive reader and unpacking: zlib for raw inflate and CRC-32; tests
# on archives made by python3's zipfile and Info-ZIP (and of keeping a replaced
# file's old bytes, which an unpacking with a journal does); a fuzzer over the
# reader; a benchmark of unpacking.
find_package(ZLIB REQUIRED)
target_link_libraries(brelo_shell PUBLIC ZLIB::ZLIB)

brelo_add_test(zip_reader_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_reader_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/zip_names_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/zip_unpack_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/zip_test_archives.cpp
          ${CMAKE_CURRENT_LIST_DIR}/keep_old_bytes_test.cpp
  LIBS brelo_shell
  LABELS parsers processes)
brelo_tree_paths(zip_reader_test PRIVATE SOURCE
  ZIP_FIXTURE_SCRIPT=${CMAKE_CURRENT_LIST_DIR}/zip_fixture.py)

# The reader's sources are compiled into the fuzzer itself, so that they get
# its coverage instrumentation.
set(ZIP_READER_SOURCES zip_source.cpp zip_names.cpp zip_entry_stream.cpp zip_archive.cpp zip_reader.cpp)
list(TRANSFORM ZIP_READER_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/shell/)
brelo_add_fuzzer(zip_reader_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_reader_fuzzer.cpp ${ZIP_READER_SOURCES}
  LIBS ZLIB::ZLIB)
if(TARGET zip_reader_fuzzer)
  target_include_directories(zip_reader_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()

brelo_add_bench(zip_unpack_bench
  SOURCES ${CMAKE_SOURCE_DIR}/shell/bench/zip_unpack_bench.cpp
  LIBS brelo_shell)
if(TARGET zip_unpack_bench)
  brelo_tree_paths(zip_unpack_bench PRIVATE SOURCE
    ZIP_BENCH_ARCHIVE_SCRIPT=${CMAKE_SOURCE_DIR}/shell/bench/zip_make_bench_archive.py)
endif()

brelo_add_test(zip_progress_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_progress_window_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/zip_test_archives.cpp
  LIBS brelo_shell
  LABELS threads processes)
brelo_tree_paths(zip_progress_window_test PRIVATE SOURCE
  ZIP_FIXTURE_SCRIPT=${CMAKE_CURRENT_LIST_DIR}/zip_fixture.py)
