# The real tasklane from its start to a painted task page, and its memory
# then, against the stand-in service. Needs a display: run it through
# run_tasklane_bench.sh, which starts a private Xvfb when there is none.
brelo_add_bench(tasklane_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tasklane_bench.cpp
  LIBS brelo_standin_service_testing brelo_service brelo_win)
if(TARGET tasklane_bench)
  brelo_embed_brand(tasklane_bench)
  brelo_tree_paths(tasklane_bench PRIVATE BUILD BRELO_TASKLANE=$<TARGET_FILE:tasklane>)
  add_dependencies(tasklane_bench tasklane standin-service)
endif()
