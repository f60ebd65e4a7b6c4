# The class page with its lists, detail panel and export, the modify-class
# window and the delete-student confirmation: on the offscreen host against
# the stand-in service with the demo teacher signed in; a second process
# that sends the page's pointer message; the windows in the GTK host with
# screenshots kept as artifacts.
add_executable(class_page_peer ${CMAKE_CURRENT_LIST_DIR}/class_page_peer.cpp)
target_link_libraries(class_page_peer PRIVATE brelo_win)

brelo_add_test(class_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/class_page_test.cpp
  LIBS brelo_account brelo_toolkit_testing brelo_skin_files brelo_standin_service_testing
       brelo_xls_test_support
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes parsers)
brelo_embed_brand(class_page_test)
add_dependencies(class_page_test standin-service class_page_peer)
# The export's files are read back by the .xls writer's reader script,
# which its helpers look for beside the test executable.
configure_file(${CMAKE_SOURCE_DIR}/platform/xls/tests/xls_read.py ${CMAKE_CURRENT_BINARY_DIR}/xls_read.py COPYONLY)

if(TARGET brelo_ui_gtk_snapshot)
  brelo_add_test(class_page_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/class_page_gtk_test.cpp
    LIBS brelo_account brelo_ui_gtk_snapshot brelo_standin_service_testing
    # One pointer per display: tests that synthesize input take turns.
    RESOURCE_LOCK x_display)
  brelo_embed_brand(class_page_gtk_test)
  add_dependencies(class_page_gtk_test standin-service)
endif()
