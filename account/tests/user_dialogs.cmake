# The teacher's own dialogs: the phone change window, the change-password
# dialog and the small dialogs' title row. On the offscreen host against the
# stand-in service (checks, toasts, prompts, the SMS countdown on a manual
# clock, binding, the password change and what the service receives, Tab,
# Enter and Escape, the skin pictures they name), and in the GTK host on the
# test display with screenshots kept as artifacts.
brelo_add_test(user_dialogs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_dialogs_test.cpp
  LIBS brelo_account brelo_toolkit_testing brelo_skin_files brelo_standin_service_testing
  # Not "threads": the windows run on the UI thread, the service calls'
  # worker is ui::RunBlocking's, tested with its own labels.
  LABELS processes)
brelo_embed_brand(user_dialogs_test)
add_dependencies(user_dialogs_test standin-service)
brelo_tree_paths(user_dialogs_test PRIVATE SOURCE ACCOUNT_SOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/..)

if(TARGET brelo_toolkit_gtk)
  brelo_add_test(user_dialogs_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_dialogs_gtk_test.cpp
    LIBS brelo_account brelo_toolkit_gtk_testing brelo_skin_files brelo_standin_service_testing
         brelo_ui_gtk_snapshot
    LABELS processes
    RESOURCE_LOCK x_display)
  brelo_embed_brand(user_dialogs_gtk_test)
  add_dependencies(user_dialogs_gtk_test standin-service)
endif()
