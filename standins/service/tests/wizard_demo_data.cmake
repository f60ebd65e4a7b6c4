# The demo world as the assignment wizard reads it through the web client:
# a grade's books over two pages with their covers, catalogues three levels
# deep, every kind of resource in a reachable chapter with its paper or its
# chooser's items, and the demo homework's kinds.
brelo_add_test(wizard_demo_data_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wizard_demo_data_test.cpp
  LIBS brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS parsers processes)
brelo_embed_brand(wizard_demo_data_test)
add_dependencies(wizard_demo_data_test standin-service)
