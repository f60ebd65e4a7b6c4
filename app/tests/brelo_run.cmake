# brelo started with a UI script, for the end-to-end tests and the start-up
# benchmark.
add_library(brelo_run_support STATIC ${CMAKE_CURRENT_LIST_DIR}/brelo_run.cpp)
target_include_directories(brelo_run_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(brelo_run_support PUBLIC brelo_win)

# The start to the sign-in window, the peak memory after signing in and the
# first reference-answer box (app/bench).
brelo_add_bench(brelo_start_bench
  SOURCES ${CMAKE_SOURCE_DIR}/app/bench/brelo_start_bench.cpp
  LIBS brelo_run_support brelo_check brelo_standin_service_testing)
if(TARGET brelo_start_bench)
  brelo_embed_brand(brelo_start_bench)
  # The yardstick: a plain GTK window's first paint on the same display,
  # GTK started by the host's code with brelo's settings.
  add_executable(minimal_gtk_window ${CMAKE_SOURCE_DIR}/app/bench/minimal_gtk_window.cpp)
  target_link_libraries(minimal_gtk_window PRIVATE brelo_toolkit_gtk)
  brelo_tree_paths(brelo_start_bench PRIVATE
    BUILD BRELO_PROGRAM=${CMAKE_BINARY_DIR}/bin/brelo MINIMAL_GTK_WINDOW=$<TARGET_FILE:minimal_gtk_window>)
  add_dependencies(brelo_start_bench brelo standin-service minimal_gtk_window)
endif()
