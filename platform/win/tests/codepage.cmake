brelo_add_test(win_codepage_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codepage_test.cpp
  LIBS brelo_win
  LABELS parsers)

# The converters are compiled into the fuzzer so that they get its coverage.
brelo_add_fuzzer(win_codepage_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codepage_fuzzer.cpp ${CMAKE_CURRENT_LIST_DIR}/../codepage.cpp)
if(TARGET win_codepage_fuzzer)
  target_include_directories(win_codepage_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
