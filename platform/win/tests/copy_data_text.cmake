brelo_add_test(win_copy_data_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/copy_data_text_test.cpp
  LIBS brelo_win
  LABELS parsers)

# The reader is compiled into the fuzzer so that it gets its coverage.
brelo_add_fuzzer(win_copy_data_text_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/copy_data_text_fuzzer.cpp ${CMAKE_CURRENT_LIST_DIR}/../copy_data_text.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../codepage.cpp)
if(TARGET win_copy_data_text_fuzzer)
  target_include_directories(win_copy_data_text_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
