# The window and its failure box in the GTK host on a real X display
# (Xvfb in CI), kept as screenshots; needs DISPLAY.
if(TARGET brelo_toolkit_gtk)
  brelo_add_test(update_window_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_window_gtk_test.cpp
    LIBS brelo_update_window brelo_ui_gtk_snapshot brelo_skin_files brelo_toolkit_testing
    LABELS processes
    RESOURCE_LOCK x_display)
  brelo_embed_brand(update_window_gtk_test ID 141)
  brelo_embed_update_skin(update_window_gtk_test)
endif()
if(TARGET update_window_gtk_test)
  brelo_tree_paths(update_window_gtk_test PRIVATE BUILD MUTEX_HOLDER=$<TARGET_FILE:relaunch_mutex_holder>)
  add_dependencies(update_window_gtk_test relaunch_mutex_holder)
endif()
