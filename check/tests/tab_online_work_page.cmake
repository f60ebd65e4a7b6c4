# The homework tab opened from the online list, in the offscreen main frame
# against the stand-in service (userdata/testing/main_frame_fixture.h).
brelo_add_test(tab_online_work_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tab_online_work_page_test.cpp
  LIBS brelo_check brelo_main_frame_fixture
  LABELS processes)
brelo_embed_brand(tab_online_work_page_test)
add_dependencies(tab_online_work_page_test standin-service)

# 查看 on a class work of 45 or more collected submissions to its first
# results painted, against the stand-in (check/bench).
brelo_add_bench(tab_online_work_page_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/tab_online_work_page_bench.cpp
  LIBS brelo_check brelo_skin_files brelo_standin_service_testing brelo_toolkit_testing)
if(TARGET tab_online_work_page_bench)
  brelo_embed_brand(tab_online_work_page_bench)
  add_dependencies(tab_online_work_page_bench standin-service)
endif()
