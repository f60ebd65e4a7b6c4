# The host command block's codec: table tests and a fuzzer over what another
# process may send in WM_COPYDATA.
brelo_add_test(host_command_block_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_command_block_test.cpp
  LIBS brelo_dorvik
  LABELS parsers)

# The codec and the converters are compiled into the fuzzer for its coverage.
brelo_add_fuzzer(host_command_block_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_command_block_fuzzer.cpp
          ${CMAKE_SOURCE_DIR}/browser/components/public/host_command_block.cpp
          ${CMAKE_SOURCE_DIR}/platform/win/codepage.cpp)
if(TARGET host_command_block_fuzzer)
  target_include_directories(host_command_block_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
