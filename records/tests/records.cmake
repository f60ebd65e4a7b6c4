# Tests of the submission records and their results in their JSON forms.
brelo_add_test(work_records_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/do_work_record_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/unit_test_result_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/work_content_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/follow_read_content_test.cpp
  LIBS brelo_records
  LABELS parsers)

brelo_add_fuzzer(work_record_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/work_record_fuzzer.cpp
  LIBS brelo_records)

brelo_add_test(display_mode_groups_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_mode_groups_test.cpp
  LIBS brelo_records)
