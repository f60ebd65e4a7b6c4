# Pictures of controls and windows in the GTK host on the test display, for
# the ui tests that keep screenshots (gtk_snapshot.h).
if(TARGET brelo_toolkit_gtk)
  add_library(brelo_ui_gtk_snapshot STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/gtk_snapshot.cpp)
  target_link_libraries(brelo_ui_gtk_snapshot PUBLIC brelo_ui brelo_toolkit_gtk_testing brelo_toolkit_testing brelo_skin_files)
endif()
