# The mastery-rate panel: its rows, rates and cells without a window, and
# the panel in the offscreen main frame against the stand-in service, with
# its export read back by the .xls writer's reader script.
brelo_add_test(know_rate_panel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/know_rate_panel_rows_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/know_rate_panel_test.cpp
  LIBS brelo_reports brelo_main_frame_fixture brelo_xls_test_support
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes parsers
  TIMEOUT 300)
brelo_embed_brand(know_rate_panel_test)
add_dependencies(know_rate_panel_test standin-service)
configure_file(${CMAKE_SOURCE_DIR}/platform/xls/tests/xls_read.py ${CMAKE_CURRENT_BINARY_DIR}/xls_read.py COPYONLY)

# The student table of 60 students × 100 questions built, laid out and
# painted offscreen (reports/bench).
brelo_add_bench(know_rate_table_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/know_rate_table_bench.cpp
  LIBS brelo_reports brelo_skin_files)
