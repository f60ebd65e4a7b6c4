brelo_add_test(win_message_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/message_test.cpp ${CMAKE_CURRENT_LIST_DIR}/timer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_parent_test.cpp
  LIBS brelo_win
  LABELS threads)

add_executable(win_message_peer ${CMAKE_CURRENT_LIST_DIR}/message_peer.cpp)
target_link_libraries(win_message_peer PRIVATE brelo_win)

brelo_add_test(win_ipc_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ipc_test.cpp ${CMAKE_CURRENT_LIST_DIR}/ipc_flood_peer.cpp
  LIBS brelo_win
  LABELS processes threads)
add_dependencies(win_ipc_test win_message_peer)

brelo_add_test(win_window_directory_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_directory_test.cpp
  LIBS brelo_win
  LABELS parsers)

brelo_add_fuzzer(win_ipc_input_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ipc_input_fuzzer.cpp
  LIBS brelo_win)

# A flood of idle connections against the message socket while another
# process posts: each message's delay and the listener's CPU time.
brelo_add_bench(win_ipc_flood_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/ipc_flood_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/ipc_flood_peer.cpp
  LIBS brelo_win brelo_test_paths)
if(TARGET win_ipc_flood_bench)
  brelo_tree_paths(win_ipc_flood_bench PRIVATE BUILD WIN_MESSAGE_PEER=$<TARGET_FILE:win_message_peer>)
  add_dependencies(win_ipc_flood_bench win_message_peer)
endif()
