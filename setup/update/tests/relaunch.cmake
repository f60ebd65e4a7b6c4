# Relaunching from the work folder with a stand-in program that reports
# where it runs, and the running-program prompts against a peer that holds
# the mutexes, answered by a MessageBoxScript.
add_executable(relaunch_report_child ${CMAKE_CURRENT_LIST_DIR}/relaunch_report_child.cpp)
add_executable(relaunch_mutex_holder ${CMAKE_CURRENT_LIST_DIR}/relaunch_mutex_holder.cpp)
target_link_libraries(relaunch_mutex_holder PRIVATE brelo_win)

brelo_add_test(relaunch_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/relaunch_test.cpp
  LIBS brelo_update_window brelo_http_test_servers
  LABELS processes)
brelo_embed_brand(relaunch_test ID 141)
brelo_tree_paths(relaunch_test PRIVATE BUILD
  REPORT_CHILD=$<TARGET_FILE:relaunch_report_child>
  MUTEX_HOLDER=$<TARGET_FILE:relaunch_mutex_holder>)
add_dependencies(relaunch_test relaunch_report_child relaunch_mutex_holder)
