# Pictures of controls and windows in the GTK host on the test display, for
# the ui tests that keep screenshots (gtk_snapshot.h).
if(TARGET brelo_toolkit_gtk)
  add_library(brelo_ui_gtk_snapshot STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/gtk_snapshot.cpp)
  target_link_libraries(brelo_ui_gtk_snapshot PUBLIC brelo_ui brelo_toolkit_gtk_testing brelo_toolkit_testing brelo_skin_files)
endif()

# Our programs run on the test display worked by a UI script (scripted_run.h).
add_library(brelo_ui_scripted_run STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/scripted_run.cpp)
target_link_libraries(brelo_ui_scripted_run PUBLIC brelo_win brelo_test_env)
