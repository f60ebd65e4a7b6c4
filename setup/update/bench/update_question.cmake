# `brelo`'s question at its start, `update Cmd_IsNeedForceUpdata` started
# and waited for: with an install found (the registry entry, the version
# note, the description from the stand-in on 127.0.0.1) and without one.
brelo_add_bench(update_question_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_question_bench.cpp
  LIBS brelo_update_core brelo_standin_service_testing)
if(TARGET update_question_bench)
  brelo_embed_brand(update_question_bench)
  brelo_tree_paths(update_question_bench PRIVATE BUILD
    UPDATE_PROGRAM=$<TARGET_FILE:update>
    BRELO_PROGRAM=$<TARGET_FILE:brelo>)
  add_dependencies(update_question_bench update brelo standin-service)
endif()
