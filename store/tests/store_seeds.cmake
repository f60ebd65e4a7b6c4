# The database file fuzzer's seeds: each store's file as the program writes
# it, made by the fuzz build into <build>/fuzz-seeds/sqlbox_file_fuzzer/,
# where .ci/fuzz finds them. Building the fuzzer makes them.
if(BRELO_FUZZ)
  add_executable(store_seed_maker ${CMAKE_CURRENT_LIST_DIR}/store_seed_maker.cpp)
  target_link_libraries(store_seed_maker PRIVATE brelo_store)
  set(BRELO_SQLBOX_SEEDS ${CMAKE_BINARY_DIR}/fuzz-seeds/sqlbox_file_fuzzer)
  add_custom_command(OUTPUT ${BRELO_SQLBOX_SEEDS}/Setting.db
    COMMAND store_seed_maker ${BRELO_SQLBOX_SEEDS}
    DEPENDS store_seed_maker
    COMMENT "Writing the stores' files as seeds of sqlbox_file_fuzzer")
  add_custom_target(sqlbox_file_fuzzer_seeds DEPENDS ${BRELO_SQLBOX_SEEDS}/Setting.db)
  add_dependencies(sqlbox_file_fuzzer sqlbox_file_fuzzer_seeds)
endif()
