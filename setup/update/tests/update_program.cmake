# The program `update` run as `brelo` runs it: the query words' exit codes
# against a local server (BRELO_SERVICE_ADDRESS) with a stamped stand-in
# installed as `brelo`, the window flow's move into the work folder and
# refused planted work folders. Without a display.
brelo_add_test(update_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_program_test.cpp
  LIBS brelo_update_core brelo_http_test_servers
  LABELS processes e2e
  TIMEOUT 120)
brelo_embed_brand(update_program_test ID 141)
brelo_tree_paths(update_program_test PRIVATE BUILD
  UPDATE_PROGRAM=$<TARGET_FILE:update>
  STUB_2009=$<TARGET_FILE:update_check_stub_2009>)
add_dependencies(update_program_test update update_check_stub_2009)
