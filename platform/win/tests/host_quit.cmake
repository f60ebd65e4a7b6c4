# WM_QUIT posted by another process to the browser host's window ends the
# host's message loop (the section chooser's last step).
brelo_add_test(win_host_quit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_quit_test.cpp
  LIBS brelo_win
  LABELS processes)

add_executable(win_host_quit_peer ${CMAKE_CURRENT_LIST_DIR}/host_quit_peer.cpp)
target_link_libraries(win_host_quit_peer PRIVATE brelo_win)
add_dependencies(win_host_quit_test win_host_quit_peer)
