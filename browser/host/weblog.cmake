# The web-log keeper, built first in every process of the host and in the
# log uploader's stand-in; its tests start real host-role probes and the
# stand-in.
target_sources(brelo_tasklane_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/weblog_keeper.cpp)

add_executable(tasklane_weblog_probe ${CMAKE_CURRENT_LIST_DIR}/tests/weblog_probe.cpp)
target_link_libraries(tasklane_weblog_probe PRIVATE brelo_tasklane_core)

brelo_add_test(tasklane_weblog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/weblog_test.cpp
  LIBS brelo_tasklane_core brelo_win
  LABELS processes)
# The stand-in is found beside the test in the build tree
# (standins/logcourier/logcourier).
add_dependencies(tasklane_weblog_test tasklane_weblog_probe logcourier)
