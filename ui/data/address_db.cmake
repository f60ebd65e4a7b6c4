# The address picker's region database, config/address.db beside brelo,
# made at build time from the committed rows in regions.csv (derived once
# from a public data package by derive_regions.py; the build never fetches
# anything). brelo_ui depends on it, so brelo and the ui tests find it.
add_executable(brelo_address_db_gen ${CMAKE_CURRENT_LIST_DIR}/address_db_gen.cpp)
target_link_libraries(brelo_address_db_gen PRIVATE brelo_sqlbox)

set(BRELO_ADDRESS_DB ${CMAKE_BINARY_DIR}/bin/config/address.db)
add_custom_command(
  OUTPUT ${BRELO_ADDRESS_DB}
  COMMAND brelo_address_db_gen ${CMAKE_CURRENT_LIST_DIR}/regions.csv ${BRELO_ADDRESS_DB}
  DEPENDS brelo_address_db_gen ${CMAKE_CURRENT_LIST_DIR}/regions.csv
  COMMENT "Making config/address.db from the region rows"
  VERBATIM)
add_custom_target(brelo_address_db ALL DEPENDS ${BRELO_ADDRESS_DB})
brelo_product_files(${BRELO_ADDRESS_DB})
add_dependencies(brelo_ui brelo_address_db)
target_link_libraries(brelo_ui PUBLIC brelo_sqlbox)
