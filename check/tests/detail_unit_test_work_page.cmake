# The unit-test results page and its line: the line's states without a
# window, and the page in the main frame's fixture (the stand-in service,
# the demo teacher signed in) with the demo unit test's cards collected
# through the answer-card library, the exported table read back by the .xls
# writer's reader script (score_export.cmake puts it beside the tests).
brelo_add_test(detail_unit_test_work_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/detail_unit_test_work_page_test.cpp
  LIBS brelo_check brelo_main_frame_fixture brelo_xls_test_support built_marksight_library
  ENVIRONMENT MARKSIGHT_INSPECTION=off
  LABELS processes parsers
  TIMEOUT 300)
brelo_embed_brand(detail_unit_test_work_page_test)
add_dependencies(detail_unit_test_work_page_test standin-service marksight)

# 查看 to the painted table for 60 students, and sorting 60 lines (check/bench).
brelo_add_bench(detail_unit_test_work_page_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/detail_unit_test_work_page_bench.cpp
  LIBS brelo_check brelo_skin_files)
