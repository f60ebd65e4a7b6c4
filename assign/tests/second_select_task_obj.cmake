# Page 2 of the assignment wizard (the target choice) on the offscreen host
# in the wizard's fixture (wizard_fixture.h: the stand-in service, the demo
# teacher signed in): the class grid and its choice across scrolls, the
# by-name lists and their moves, the summary, collecting and checking the
# targets.
brelo_add_test(second_select_task_obj_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/second_select_task_obj_test.cpp
  LIBS brelo_assign_wizard_fixture
  # Not "threads": the page runs on the UI thread only.
  LABELS processes)
brelo_embed_brand(second_select_task_obj_test)
add_dependencies(second_select_task_obj_test standin-service)

if(TARGET brelo_ui_gtk_snapshot)
  brelo_add_test(second_select_task_obj_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/second_select_task_obj_gtk_test.cpp
    LIBS brelo_assign_wizard_fixture brelo_ui_gtk_snapshot
    # One pointer per display: tests that synthesize input take turns.
    RESOURCE_LOCK x_display
    LABELS processes)
  brelo_embed_brand(second_select_task_obj_gtk_test)
  add_dependencies(second_select_task_obj_gtk_test standin-service)
endif()
