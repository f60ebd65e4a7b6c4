# The settings file, the autostart value and the grouping of display modes;
# the reading of settings files from disk is fuzzed.
brelo_add_test(system_setting_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_setting_test.cpp
  LIBS brelo_store
  LABELS parsers)

brelo_add_fuzzer(system_setting_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_setting_fuzzer.cpp
  LIBS brelo_store)

# The settings record's display modes over the test display and over a dummy
# Xorg of the test's own (root; skipped with the reason elsewhere, failed
# instead in CI).
brelo_add_test(system_setting_display_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_setting_display_test.cpp
          ${CMAKE_SOURCE_DIR}/platform/desktop/tests/dummy_x_server.cpp
  LIBS brelo_store brelo_desktop
  LABELS processes)
