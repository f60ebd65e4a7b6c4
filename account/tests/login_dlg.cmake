# The sign-in window. The rules without a window; the window on the offscreen
# host (checks, remembered accounts, the per-account lock against a second
# process, the phone look-up against the stand-in service); and the window
# in the GTK host on the test display, signed in against the stand-in.
brelo_add_test(login_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_rules_test.cpp
  LIBS brelo_account
  LABELS parsers)

brelo_add_test(login_skin_images_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_skin_images_test.cpp
  LIBS brelo_toolkit brelo_skin_files)
brelo_tree_paths(login_skin_images_test PRIVATE SOURCE ACCOUNT_SOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/..)

# Holds a named mutex for the lock test until its input closes.
add_executable(account_lock_holder ${CMAKE_CURRENT_LIST_DIR}/account_lock_holder.cpp)
target_link_libraries(account_lock_holder PRIVATE brelo_win)

brelo_add_test(login_dlg_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_dlg_test.cpp
  LIBS brelo_account brelo_toolkit_testing brelo_skin_files brelo_standin_service_testing
  # Not "threads": the window runs on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes)
brelo_embed_brand(login_dlg_test)
add_dependencies(login_dlg_test account_lock_holder standin-service)

if(TARGET brelo_toolkit_gtk)
  brelo_add_test(login_dlg_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_dlg_gtk_test.cpp
    LIBS brelo_account brelo_toolkit_gtk_testing brelo_ui_gtk_snapshot brelo_skin_files brelo_standin_service_testing
    # One pointer per display: tests that synthesize input take turns.
    RESOURCE_LOCK x_display)
  brelo_embed_brand(login_dlg_gtk_test)
  add_dependencies(login_dlg_gtk_test standin-service)
endif()
