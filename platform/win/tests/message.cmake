brelo_add_test(win_message_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/message_test.cpp ${CMAKE_CURRENT_LIST_DIR}/timer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_parent_test.cpp
  LIBS brelo_win
  LABELS threads)

add_executable(win_message_peer ${CMAKE_CURRENT_LIST_DIR}/message_peer.cpp)
target_link_libraries(win_message_peer PRIVATE brelo_win)

brelo_add_test(win_ipc_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ipc_test.cpp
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
