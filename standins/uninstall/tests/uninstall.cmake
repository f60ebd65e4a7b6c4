# The uninstaller on installs made by hand in the test's private HOME: the
# removal, and the program's course with its boxes answered by script.
add_library(brelo_uninstall_fake_install STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/fake_install.cpp)
target_link_libraries(brelo_uninstall_fake_install PUBLIC brelo_uninstall_core brelo_test_env)

brelo_add_test(uninstall_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/remove_install_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/uninstall_flow_test.cpp
  LIBS brelo_uninstall_fake_install
  LABELS threads)

# The program itself, copied into such an install and run there on the X
# display (Xvfb in CI), its boxes answered by its UI script.
brelo_add_test(uninstall_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/uninstall_program_test.cpp
  LIBS brelo_uninstall_fake_install brelo_ui_scripted_run
  LABELS processes
  RESOURCE_LOCK x_display)
brelo_tree_paths(uninstall_program_test PRIVATE BUILD UNINSTALL_PROGRAM=$<TARGET_FILE:uninstall>)
add_dependencies(uninstall_program_test uninstall)
