# The settings file, the autostart value and the grouping of display modes;
# the reading of settings files from disk is fuzzed.
brelo_add_test(system_setting_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_setting_test.cpp
  LIBS brelo_userdata
  LABELS parsers)

brelo_add_fuzzer(system_setting_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_setting_fuzzer.cpp
  LIBS brelo_userdata)

brelo_add_test(user_obj_settings_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_obj_settings_test.cpp
  LIBS brelo_userdata)
