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

# What the tests of the program on an X display share (processes by their
# program file, the window on the screen, a copy with another version note).
add_library(brelo_update_program_test_support STATIC EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/update_program_support.cpp)
target_include_directories(brelo_update_program_test_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(brelo_update_program_test_support PUBLIC brelo_toolkit_gtk_testing brelo_win brelo_test_env)

# A `brelo` of the next version for the forced update: it tells where it
# was started ($RELAUNCH_REPORT).
add_executable(update_program_new_brelo ${CMAKE_CURRENT_LIST_DIR}/relaunch_report_child.cpp)
brelo_version_stamp(update_program_new_brelo VERSION "2.0.1.0")

# The same program on an X display: its copy in the work folder, as the
# system sees it running, and an optional update from the click on
# "立即更新" to the downloaded files, against the stand-in's release. Needs
# DISPLAY (Xvfb in CI).
brelo_add_test(update_program_gtk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_program_gtk_test.cpp
  LIBS brelo_update_core brelo_http_test_servers brelo_standin_service_testing brelo_update_program_test_support
       brelo_toolkit_testing
  LABELS processes e2e
  RESOURCE_LOCK x_display
  TIMEOUT 180)
brelo_embed_brand(update_program_gtk_test ID 141)
brelo_tree_paths(update_program_gtk_test PRIVATE BUILD
  UPDATE_PROGRAM=$<TARGET_FILE:update>
  STUB_2009=$<TARGET_FILE:update_check_stub_2009>
  STANDIN_SERVICE=$<TARGET_FILE:standin-service>
  NEW_BRELO=$<TARGET_FILE:update_program_new_brelo>)
add_dependencies(update_program_gtk_test update update_check_stub_2009 standin-service update_program_new_brelo)
