# The service selection window: on the offscreen host with a teacher signed
# in against the stand-in service, and in the GTK host on the test display
# with screenshots kept as artifacts.
brelo_add_test(select_brand_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/select_brand_test.cpp
  LIBS brelo_account brelo_toolkit_testing brelo_skin_files brelo_standin_service brelo_standin_service_testing
  LABELS processes threads)
brelo_embed_brand(select_brand_test)
add_dependencies(select_brand_test standin-service)

if(TARGET brelo_toolkit_gtk)
  brelo_add_test(select_brand_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/select_brand_gtk_test.cpp
    LIBS brelo_account brelo_toolkit_gtk_testing brelo_skin_files brelo_standin_service brelo_standin_service_testing
         brelo_ui_gtk_snapshot
    LABELS processes
    RESOURCE_LOCK x_display)
  brelo_embed_brand(select_brand_gtk_test)
  add_dependencies(select_brand_gtk_test standin-service)
endif()
