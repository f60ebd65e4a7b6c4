# The registration / phone-binding window and the password recovery window:
# on the offscreen host against the stand-in service (checks, prompts, the
# SMS countdown, the whole roads), and in the GTK host on the test display
# with screenshots kept as artifacts.
brelo_add_test(account_windows_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/account_windows_test.cpp
  LIBS brelo_account brelo_toolkit_testing brelo_skin_files brelo_standin_service_testing
  LABELS processes threads)
brelo_embed_brand(account_windows_test)
add_dependencies(account_windows_test standin-service)

if(TARGET brelo_toolkit_gtk)
  brelo_add_test(account_windows_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/account_windows_gtk_test.cpp
    LIBS brelo_account brelo_toolkit_gtk_testing brelo_skin_files
    # One pointer per display: tests that synthesize input take turns.
    RESOURCE_LOCK x_display)
  brelo_embed_brand(account_windows_gtk_test)
endif()
