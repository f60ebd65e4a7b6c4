# The online homework list and its homework tab in the offscreen main frame
# (userdata/testing/main_frame_fixture.h) against the stand-in service with
# the demo teacher signed in; pictures of the list and the tab kept as
# artifacts.
brelo_add_test(online_work_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_work_page_test.cpp
  LIBS brelo_check brelo_main_frame_fixture GTest::gmock
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes
  TIMEOUT 300)
brelo_embed_brand(online_work_page_test)
add_dependencies(online_work_page_test standin-service)

# Rebuilding a page of ten batches of five classes (check/bench).
brelo_add_bench(online_work_page_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/online_work_page_bench.cpp
  LIBS brelo_check brelo_skin_files)
