# The check-homework page's job-type options and the unit-test list in the
# offscreen main frame against the stand-in service with the demo teacher
# signed in; pictures of each option kept as artifacts.
brelo_add_test(unit_test_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/unit_test_page_test.cpp
  LIBS brelo_check brelo_main_frame_fixture GTest::gmock
  # Not "threads": see online_work_page.cmake.
  LABELS processes
  TIMEOUT 300)
brelo_embed_brand(unit_test_page_test)
add_dependencies(unit_test_page_test standin-service)
