# The local delete of a collected homework or unit test (jobs 104 and 105)
# on the process-wide user object, and the recall of a published work
# against the stand-in service. The cases on a removable drive run in a copy
# of the executable started from inside the folder that plays the drive.
brelo_add_test(local_delete_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/local_delete_test.cpp
  LIBS brelo_userdata brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS threads processes
  CHILD_CASES "LocalDeleteOnDriveChild.*")
brelo_embed_brand(local_delete_test)
add_dependencies(local_delete_test standin-service)
