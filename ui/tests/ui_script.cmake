# The UI script's lines and steps, a program's own steps among them.
brelo_add_test(ui_script_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_script_test.cpp
  LIBS brelo_ui_script
  LABELS parsers)

# A program that runs the script over GTK's message boxes and file dialogs,
# driven on the X display (Xvfb in CI); needs DISPLAY.
add_executable(ui_script_probe EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/ui_script_probe.cpp)
target_link_libraries(ui_script_probe PRIVATE brelo_ui_script brelo_ui)
brelo_add_test(ui_script_gtk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_script_gtk_test.cpp
  LIBS brelo_win brelo_toolkit_gtk brelo_ui_scripted_run
  LABELS processes
  RESOURCE_LOCK x_display)
brelo_tree_paths(ui_script_gtk_test PRIVATE BUILD UI_SCRIPT_PROBE=$<TARGET_FILE:ui_script_probe>)
add_dependencies(ui_script_gtk_test ui_script_probe)
