# Page 2 of the assignment wizard (the target choice) on the offscreen host,
# with the demo teacher signed in against the stand-in service: the class
# grid and its choice across scrolls, the by-name lists and their moves,
# the summary, collecting and checking the targets.
brelo_add_test(second_select_task_obj_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/second_select_task_obj_test.cpp
  LIBS brelo_assign brelo_toolkit_testing brelo_skin_files brelo_standin_service_testing
  # Not "threads": the page runs on the UI thread only.
  LABELS processes)
brelo_embed_brand(second_select_task_obj_test)
add_dependencies(second_select_task_obj_test standin-service)

if(TARGET brelo_ui_gtk_snapshot)
  brelo_add_test(second_select_task_obj_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/second_select_task_obj_gtk_test.cpp
    LIBS brelo_assign brelo_ui_gtk_snapshot brelo_standin_service_testing
    # One pointer per display: tests that synthesize input take turns.
    RESOURCE_LOCK x_display
    LABELS processes)
  brelo_embed_brand(second_select_task_obj_gtk_test)
  add_dependencies(second_select_task_obj_gtk_test standin-service)
endif()
