# The user object's settings: loaded at sign-in, saved and applied.
brelo_add_test(user_obj_settings_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_obj_settings_test.cpp
  LIBS brelo_userdata)
