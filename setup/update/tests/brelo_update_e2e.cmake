# The real `brelo` updated end to end on an X display: an install copied
# from bin/, a forced release of the next version (only `brelo`'s version
# note differs) on the stand-in, "立即更新" clicked through the X server, the
# new `brelo` at its sign-in window. Needs DISPLAY (Xvfb in CI).
brelo_add_test(brelo_update_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/brelo_update_e2e_test.cpp
  LIBS brelo_update_core brelo_standin_service_testing brelo_update_program_test_support
  LABELS processes e2e
  RESOURCE_LOCK x_display
  TIMEOUT 420)
brelo_embed_brand(brelo_update_e2e_test ID 141)
brelo_tree_paths(brelo_update_e2e_test PRIVATE BUILD
  BRELO_PROGRAM=$<TARGET_FILE:brelo>
  SKIN_FOLDER=${CMAKE_BINARY_DIR}/skin)
add_dependencies(brelo_update_e2e_test brelo update standin-service brelo_address_db)
