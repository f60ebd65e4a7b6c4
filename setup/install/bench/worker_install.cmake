# The installation worker beside `unzip` of the same payload on one disk.
brelo_add_bench(worker_install_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/worker_install_bench.cpp
  LIBS brelo_install_core)
if(TARGET worker_install_bench)
  target_include_directories(worker_install_bench PRIVATE ${CMAKE_SOURCE_DIR})
  brelo_embed_brand(worker_install_bench ID 177)
  brelo_tree_paths(worker_install_bench PRIVATE SOURCE
    ZIP_BENCH_ARCHIVE_SCRIPT=${CMAKE_SOURCE_DIR}/shell/bench/zip_make_bench_archive.py)
endif()
