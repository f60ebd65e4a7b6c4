# The online results page, its rows and the correcting program's hand-off:
# the rows' cells and the answer texts without a window, and the page in
# the main frame's fixture (the stand-in service, the demo teacher signed
# in) with recordings played into GStreamer's fake sink and the exported
# table read back by the .xls writer's reader script (score_export.cmake
# puts it beside the tests of this folder).
brelo_add_test(detail_online_work_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/detail_online_work_page_test.cpp
  LIBS brelo_check brelo_main_frame_fixture brelo_audio_testing brelo_xls_test_support
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes parsers
  TIMEOUT 180)
brelo_embed_brand(detail_online_work_page_test)
add_dependencies(detail_online_work_page_test standin-service gradewell)
# The correcting program the page hands a check file to.
brelo_tree_paths(detail_online_work_page_test PRIVATE BUILD GRADEWELL_PROGRAM=$<TARGET_FILE:gradewell>)

# Sorting and refilling a list of 60 rows (check/bench).
brelo_add_bench(detail_online_work_page_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/detail_online_work_page_bench.cpp
  LIBS brelo_check brelo_skin_files)
