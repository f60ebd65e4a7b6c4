# Page 4 of the wizard: the publish request built without a window (body,
# texts, deadline under two time zones), and the page on the offscreen host
# in the wizard's fixture (wizard_fixture.h: the stand-in service, the demo
# teacher signed in): golden bodies as the stand-in received them,
# refusals, the token road.
brelo_add_test(forth_task_page_request_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/forth_task_page_request_test.cpp
  LIBS brelo_assign)

brelo_add_test(forth_task_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/forth_task_page_test.cpp
  LIBS brelo_assign_wizard_fixture
  # Not "threads": the page runs on the UI thread; the publish's worker is
  # the blocking call's, and Cairo, Pango and fontconfig look racy to
  # ThreadSanitizer.
  LABELS processes)
brelo_embed_brand(forth_task_page_test)
add_dependencies(forth_task_page_test standin-service)
brelo_tree_paths(forth_task_page_test PRIVATE SOURCE ASSIGN_TEST_DATA_DIR=${CMAKE_CURRENT_LIST_DIR}/data)
