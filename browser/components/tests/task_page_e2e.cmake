# The section chooser end to end: a toolkit window's browser slot, the
# script-component extension, the shipped components and task pages, the
# stand-in's tools host and windows of other processes. No sanitizer label
# (the web process lacks the runtime); clicks go through the one display.
brelo_add_test(task_page_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/task_page_e2e_test.cpp
  LIBS brelo_heirloom_test_support brelo_jsobject_test_page brelo_web brelo_toolkit_gtk_testing
       brelo_toolkit_testing brelo_standin_service_testing brelo_service
  RESOURCE_LOCK x_display
  TIMEOUT 240)
brelo_embed_brand(task_page_e2e_test)
brelo_tree_paths(task_page_e2e_test PRIVATE BUILD BRELO_TASK_PAGES_DIR=${BRELO_TASK_PAGES_DIR})
add_dependencies(task_page_e2e_test standin-service Heirloom Bindery Portico plugbay jsobject_extension
  taskwebpages)
