# The new-work agent against the stand-in on a manual clock: the count
# cache's age, resets, failed calls, self-study answers through the message
# store, request ids (one case starts a copy of the executable), the
# listener set, and resets racing the worker's inserts.
brelo_add_test(new_work_query_agent_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/new_work_query_agent_test.cpp
  LIBS brelo_userdata brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS processes threads
  CHILD_CASES "NewWorkFirstIdChild.*")
brelo_embed_brand(new_work_query_agent_test)
add_dependencies(new_work_query_agent_test standin-service)
