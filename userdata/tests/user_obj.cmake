# The user object: its job queue, registered windows, timer and lifecycle;
# and, in an executable of its own, a program running from a removable drive.
brelo_add_test(user_obj_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_obj_test.cpp ${CMAKE_CURRENT_LIST_DIR}/user_obj_answer_item_db_test.cpp
  LIBS brelo_userdata
  LABELS threads)

brelo_add_test(user_obj_udisk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_obj_udisk_test.cpp
  LIBS brelo_userdata)
