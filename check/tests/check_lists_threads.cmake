# The checking lists' work across threads against the stand-in service with
# the demo teacher signed in, nothing painted: a stop while the service
# holds a collection's list, and loads of the unit-test list faster than
# the service answers.
brelo_add_test(check_lists_threads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/check_lists_threads_test.cpp
  LIBS brelo_check brelo_main_frame_fixture built_marksight_library
  # The unit test's cards are read by the answer-card library.
  ENVIRONMENT MARKSIGHT_INSPECTION=off
  LABELS processes threads
  TIMEOUT 300)
brelo_embed_brand(check_lists_threads_test)
add_dependencies(check_lists_threads_test standin-service marksight)
