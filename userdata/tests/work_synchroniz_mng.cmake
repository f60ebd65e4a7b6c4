# The copy manager's task map: one task per collected folder, its states,
# its order and its lookups by work id or unit test.
brelo_add_test(work_synchroniz_mng_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/work_synchroniz_mng_test.cpp
  LIBS brelo_userdata)
