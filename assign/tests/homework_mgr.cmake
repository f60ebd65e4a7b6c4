# The wizard's container, its step header, the service page and the
# published page: on the offscreen host in a window of the main frame's
# class, against the stand-in service with a teacher of the demo world
# signed in (wizard_fixture.h); pictures of pages 1 and 5 kept as artifacts.
brelo_add_test(homework_mgr_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/homework_mgr_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/first_select_service_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/fifth_publish_page_test.cpp
  LIBS brelo_assign_wizard_fixture
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes)
brelo_embed_brand(homework_mgr_test)
add_dependencies(homework_mgr_test standin-service)
