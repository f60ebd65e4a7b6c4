# The homework tab opened from the online list, in the offscreen main frame
# against the stand-in service (userdata/testing/main_frame_fixture.h).
brelo_add_test(tab_online_work_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tab_online_work_page_test.cpp
  LIBS brelo_check brelo_main_frame_fixture
  LABELS processes)
brelo_embed_brand(tab_online_work_page_test)
add_dependencies(tab_online_work_page_test standin-service)
