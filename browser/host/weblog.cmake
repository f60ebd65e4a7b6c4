# The web-log keeper, built first in every process of the host and in the
# log uploader's stand-in; its tests start real host-role probes and the
# stand-in.
# A library of its own: the web-process extension links it without the
# window and browser code of the host's core.
add_library(brelo_tasklane_weblog STATIC ${CMAKE_CURRENT_LIST_DIR}/weblog_keeper.cpp)
target_include_directories(brelo_tasklane_weblog PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(brelo_tasklane_weblog PUBLIC brelo_dorvik brelo_win)
set_target_properties(brelo_tasklane_weblog PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(brelo_tasklane_core PUBLIC brelo_tasklane_weblog)

add_executable(tasklane_weblog_probe ${CMAKE_CURRENT_LIST_DIR}/tests/weblog_probe.cpp)
target_link_libraries(tasklane_weblog_probe PRIVATE brelo_tasklane_weblog)

brelo_add_test(tasklane_weblog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/weblog_test.cpp
  LIBS brelo_tasklane_weblog brelo_win
  LABELS processes)
# The stand-in is found beside the test in the build tree
# (standins/logcourier/logcourier).
add_dependencies(tasklane_weblog_test tasklane_weblog_probe logcourier)
