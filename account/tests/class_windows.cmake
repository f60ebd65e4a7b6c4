# The create-class and add-student windows on the offscreen host with the
# demo teacher signed in against the stand-in service; and both in the GTK
# host on the test display, with screenshots kept as artifacts.
# The address picker reads the generated config/address.db of the build.
brelo_add_test(class_windows_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/class_windows_test.cpp
  LIBS brelo_account brelo_toolkit_testing brelo_skin_files brelo_standin_service brelo_standin_service_testing
  LABELS processes threads)
brelo_embed_brand(class_windows_test)
add_dependencies(class_windows_test standin-service brelo_address_db)
brelo_tree_paths(class_windows_test PRIVATE BUILD
  BRELO_ADDRESS_DB=${CMAKE_BINARY_DIR}/bin/config/address.db)

if(TARGET brelo_toolkit_gtk)
  brelo_add_test(class_windows_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/class_windows_gtk_test.cpp
    LIBS brelo_account brelo_toolkit_gtk_testing brelo_skin_files brelo_standin_service brelo_standin_service_testing
         brelo_ui_gtk_snapshot
    LABELS processes
    RESOURCE_LOCK x_display)
  brelo_embed_brand(class_windows_gtk_test)
  add_dependencies(class_windows_gtk_test standin-service brelo_address_db)
  brelo_tree_paths(class_windows_gtk_test PRIVATE BUILD
    BRELO_ADDRESS_DB=${CMAKE_BINARY_DIR}/bin/config/address.db)
endif()
