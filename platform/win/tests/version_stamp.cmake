# Two builds of one small program, one stamped and one not, and a stripped
# copy of the stamped one, as installed programs usually are.
add_executable(win_version_stamp_test_stamped ${CMAKE_CURRENT_LIST_DIR}/version_stamp_test_helper.cpp)
brelo_version_stamp(win_version_stamp_test_stamped VERSION "3.2.1-测试 (build 7)")
add_executable(win_version_stamp_test_plain ${CMAKE_CURRENT_LIST_DIR}/version_stamp_test_helper.cpp)
add_custom_command(TARGET win_version_stamp_test_stamped POST_BUILD
  COMMAND ${CMAKE_STRIP} -o $<TARGET_FILE:win_version_stamp_test_stamped>.stripped
          $<TARGET_FILE:win_version_stamp_test_stamped>)

brelo_add_test(win_version_stamp_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_stamp_test.cpp
  LIBS brelo_win
  LABELS parsers)
brelo_version_stamp(win_version_stamp_test VERSION "9.8.7")
brelo_tree_paths(win_version_stamp_test PRIVATE BUILD
  STAMPED_PROGRAM=$<TARGET_FILE:win_version_stamp_test_stamped>
  PLAIN_PROGRAM=$<TARGET_FILE:win_version_stamp_test_plain>)
add_dependencies(win_version_stamp_test win_version_stamp_test_stamped win_version_stamp_test_plain)

# The reader is compiled into the fuzzer so that it gets the fuzzer's coverage.
brelo_add_fuzzer(win_version_stamp_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_stamp_fuzzer.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../version_stamp.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../codepage.cpp)
if(TARGET win_version_stamp_fuzzer)
  target_include_directories(win_version_stamp_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
