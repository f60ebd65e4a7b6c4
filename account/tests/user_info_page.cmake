# The teacher's own page on the offscreen host against the stand-in service
# (the head image upload included), and in the GTK host with a screenshot
# kept as an artifact.
brelo_add_test(user_info_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_info_page_test.cpp
  LIBS brelo_account brelo_toolkit_testing brelo_skin_files brelo_standin_service_testing
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes parsers)
brelo_embed_brand(user_info_page_test)
add_dependencies(user_info_page_test standin-service)

if(TARGET brelo_ui_gtk_snapshot)
  brelo_add_test(user_info_page_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_info_page_gtk_test.cpp
    LIBS brelo_account brelo_ui_gtk_snapshot brelo_standin_service_testing
    # One pointer per display: tests that synthesize input take turns.
    RESOURCE_LOCK x_display)
  brelo_embed_brand(user_info_page_gtk_test)
  add_dependencies(user_info_page_gtk_test standin-service)
endif()
