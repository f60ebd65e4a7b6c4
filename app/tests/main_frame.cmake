# The main frame on the offscreen host with the rendered skin and the
# shipped brand record; the windows it opens are answered by the tests.
# No service runs here: its calls go to a closed port and fail at once,
# instead of waiting on a name server that a loaded machine answers slowly.
brelo_add_test(frame_main_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_frame_test.cpp
  LIBS brelo_frame brelo_toolkit_testing brelo_skin_files
  ENVIRONMENT BRELO_SERVICE_ADDRESS=127.0.0.1:1)
brelo_embed_brand(frame_main_test)

# Start-up and shutdown pieces without a display: the restart's wait for the
# old lock, the updater's path, the shutdown joining a worker that waits for
# the main frame.
brelo_add_test(frame_app_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_test.cpp
  LIBS brelo_frame brelo_toolkit_testing brelo_skin_files
  LABELS threads)
brelo_embed_brand(frame_app_test)

# The site-message page against the stand-in service.
brelo_add_test(frame_mailer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/msg_mailer_page_test.cpp
  LIBS brelo_frame brelo_toolkit_testing brelo_skin_files brelo_standin_service brelo_standin_service_testing
  LABELS processes)
brelo_embed_brand(frame_mailer_test)
add_dependencies(frame_mailer_test standin-service)

# The program end to end on the X display (Xvfb in CI) against the stand-in
# service, driven by its UI script; screenshots under $BRELO_TEST_ARTIFACTS.
# The wizard's walk starts the real browser host and reads the published
# homework back through the service client.
brelo_add_test(frame_brelo_gtk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/brelo_gtk_test.cpp
  LIBS brelo_run_support brelo_win brelo_service brelo_userdata brelo_standin_service_testing brelo_skin_files
    brelo_xls_test_support
  LABELS processes
  TIMEOUT 420
  RESOURCE_LOCK x_display)
brelo_embed_brand(frame_brelo_gtk_test)
brelo_tree_paths(frame_brelo_gtk_test PRIVATE BUILD BRELO_PROGRAM=${CMAKE_BINARY_DIR}/bin/brelo)
add_dependencies(frame_brelo_gtk_test brelo tasklane standin-service gradewell)
# The exported score table is read back by the .xls writer's reader script.
configure_file(${CMAKE_SOURCE_DIR}/platform/xls/tests/xls_read.py ${CMAKE_CURRENT_BINARY_DIR}/xls_read.py COPYONLY)

# Every picture the frame's code names is in the rendered skin (the ui
# folder's check, run over this folder).
brelo_add_test(frame_skin_images_test
  SOURCES ${CMAKE_SOURCE_DIR}/ui/tests/skin_images_test.cpp
  LIBS brelo_toolkit brelo_skin_files)
brelo_tree_paths(frame_skin_images_test PRIVATE SOURCE UI_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR})

# What the program links: no browser engine, no card library, nothing that
# brings them at start (readelf and ldd of bin/brelo).
brelo_add_test(frame_brelo_links_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/brelo_links_test.cpp
  LABELS parsers)
brelo_tree_paths(frame_brelo_links_test PRIVATE BUILD BRELO_PROGRAM=${CMAKE_BINARY_DIR}/bin/brelo)
add_dependencies(frame_brelo_links_test brelo)

# The site-message page's delete question in the GTK host on the X display,
# photographed under $BRELO_TEST_ARTIFACTS.
if(TARGET brelo_ui_gtk_snapshot)
  brelo_add_test(frame_mailer_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/msg_mailer_page_gtk_test.cpp
    LIBS brelo_frame brelo_ui_gtk_snapshot brelo_skin_files brelo_standin_service brelo_standin_service_testing
    LABELS processes
    RESOURCE_LOCK x_display)
  brelo_embed_brand(frame_mailer_gtk_test)
  add_dependencies(frame_mailer_gtk_test standin-service)
endif()
