# How long the address picker's region lists take to load from the
# generated database at start-up (goal: 20 ms).
brelo_add_bench(address_db_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_db_bench.cpp
  LIBS brelo_ui)
if(TARGET address_db_bench)
  brelo_tree_paths(address_db_bench PRIVATE BUILD BRELO_ADDRESS_DB=${BRELO_ADDRESS_DB})
endif()
