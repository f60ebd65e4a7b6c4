# The wizard on the offscreen host with the skin (ZIPRES/178), licence
# (TXT/177) and brand (JSON/177) the program links; the folder rules are
# the real ones, the worker the test's own. The frame animation with
# pictures made in the test.
brelo_add_test(install_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
  LIBS brelo_install_window brelo_toolkit_testing
  LABELS threads)
brelo_embed_brand(install_window_test ID 177)
brelo_embed_install_skin(install_window_test)
brelo_embed_install_licence(install_window_test)
brelo_tree_paths(install_window_test PRIVATE SOURCE INSTALL_GOLDEN_DIR=${CMAKE_CURRENT_LIST_DIR}/golden)

# The wizard, its licence window and boxes in the GTK host on a real X
# display (Xvfb in CI), kept as screenshots, and the running-program prompt
# against a peer holding brelo's lock; needs DISPLAY.
if(TARGET brelo_toolkit_gtk AND TARGET relaunch_mutex_holder)
  brelo_add_test(install_window_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_gtk_test.cpp
    LIBS brelo_install_window brelo_ui_gtk_snapshot
    LABELS processes
    RESOURCE_LOCK x_display)
  brelo_embed_brand(install_window_gtk_test ID 177)
  brelo_embed_install_skin(install_window_gtk_test)
  brelo_embed_install_licence(install_window_gtk_test)
  brelo_tree_paths(install_window_gtk_test PRIVATE BUILD MUTEX_HOLDER=$<TARGET_FILE:relaunch_mutex_holder>)
  add_dependencies(install_window_gtk_test relaunch_mutex_holder)
endif()

# The real program worked by its UI script on the X display; needs DISPLAY.
# Until the payload is linked in, its install fails and says so.
if(TARGET vestrainstall AND TARGET relaunch_mutex_holder)
  brelo_add_test(install_window_program_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_program_test.cpp
    LIBS brelo_win brelo_ui_scripted_run
    LABELS processes
    TIMEOUT 300
    RESOURCE_LOCK x_display)
  brelo_tree_paths(install_window_program_test PRIVATE BUILD
    VESTRAINSTALL=$<TARGET_FILE:vestrainstall>
    MUTEX_HOLDER=$<TARGET_FILE:relaunch_mutex_holder>)
  if(COMMAND brelo_embed_install_payload)
    target_compile_definitions(install_window_program_test PRIVATE VESTRAINSTALL_HAS_PAYLOAD)
  endif()
  add_dependencies(install_window_program_test vestrainstall relaunch_mutex_holder)
endif()

# The real program with its payload and the `uninstall` it installs, in a
# home of the test's own: refused folders, an install over an install, one
# killed mid-unpack, and a failure after the wizard closed; needs DISPLAY.
if(TARGET vestrainstall AND COMMAND brelo_embed_install_payload)
  brelo_add_test(install_program_state_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_state_test.cpp
    LIBS brelo_install_worker_test_support brelo_ui_scripted_run
    LABELS processes
    TIMEOUT 600
    RESOURCE_LOCK x_display)
  brelo_embed_brand(install_program_state_test ID 177)
  brelo_tree_paths(install_program_state_test PRIVATE BUILD VESTRAINSTALL=$<TARGET_FILE:vestrainstall>)
  add_dependencies(install_program_state_test vestrainstall uninstall brelo_install_payload)
endif()
