# The writer helper is a second process that changes the registry while the
# test does.
add_executable(win_registry_test_writer ${CMAKE_CURRENT_LIST_DIR}/registry_test_writer.cpp)
target_link_libraries(win_registry_test_writer PRIVATE brelo_win)

brelo_add_test(win_registry_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_test.cpp
  LIBS brelo_win
  LABELS parsers threads processes)
add_dependencies(win_registry_test win_registry_test_writer)

# The parser is compiled into the fuzzer so that it gets the fuzzer's coverage.
brelo_add_fuzzer(win_registry_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_fuzzer.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../registry.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../shell_folders.cpp)
if(TARGET win_registry_fuzzer)
  target_include_directories(win_registry_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
