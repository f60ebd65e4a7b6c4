# The update check: the description and file list readers, the version
# comparison, the uninstall entry and version notes of stamped stand-ins for
# `brelo`, and the whole check (and the query words' answers) against a local
# server that the brand's update host is pointed at.

# Stand-ins for an installed `brelo`: a note written with commas and blanks,
# one written with points, and one without a note.
add_executable(update_check_stub_2105 ${CMAKE_CURRENT_LIST_DIR}/update_check_stub.cpp)
brelo_version_stamp(update_check_stub_2105 VERSION "2, 1, 0, 5 ")
add_executable(update_check_stub_2009 ${CMAKE_CURRENT_LIST_DIR}/update_check_stub.cpp)
brelo_version_stamp(update_check_stub_2009 VERSION "2.0.0.9")
add_executable(update_check_stub_plain ${CMAKE_CURRENT_LIST_DIR}/update_check_stub.cpp)

brelo_add_test(update_check_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_check_test.cpp
  LIBS brelo_update_core
  LABELS parsers)

brelo_add_test(update_check_install_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_check_install_test.cpp
  LIBS brelo_update_core
  LABELS parsers)
brelo_embed_brand(update_check_install_test ID 141)

brelo_add_test(update_check_server_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_check_server_test.cpp
  LIBS brelo_update_core brelo_http_test_servers
  LABELS threads
  TIMEOUT 60)
brelo_embed_brand(update_check_server_test ID 141)

foreach(test update_check_install_test update_check_server_test)
  brelo_tree_paths(${test} PRIVATE BUILD
    STUB_2105=$<TARGET_FILE:update_check_stub_2105>
    STUB_2009=$<TARGET_FILE:update_check_stub_2009>
    STUB_PLAIN=$<TARGET_FILE:update_check_stub_plain>)
  add_dependencies(${test} update_check_stub_2105 update_check_stub_2009 update_check_stub_plain)
endforeach()

# The readers are compiled into the fuzzers for their coverage.
foreach(name update_description_fuzzer update_file_list_fuzzer update_version_fuzzer)
  brelo_add_fuzzer(${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${CMAKE_CURRENT_LIST_DIR}/../update_check.cpp
    LIBS brelo_shell brelo_http brelo_markup brelo_win)
  if(TARGET ${name})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
endforeach()
