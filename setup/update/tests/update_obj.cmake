# The update worker against a local update host, on a temporary install
# whose `brelo` is a stamped stand-in (the old version installed, the new
# one published).
add_executable(update_obj_stub_old ${CMAKE_CURRENT_LIST_DIR}/update_obj_stub.cpp)
brelo_version_stamp(update_obj_stub_old VERSION "2.0.0.9")
add_executable(update_obj_stub_new ${CMAKE_CURRENT_LIST_DIR}/update_obj_stub.cpp)
brelo_version_stamp(update_obj_stub_new VERSION "2.0.1.0")

brelo_add_test(update_obj_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_obj_test.cpp
  LIBS brelo_update_core brelo_http_test_servers
  LABELS threads
  TIMEOUT 60)

brelo_add_test(update_obj_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_obj_process_test.cpp
  LIBS brelo_update_core brelo_http_test_servers
  LABELS processes
  TIMEOUT 60)

foreach(test update_obj_test update_obj_process_test)
  brelo_embed_brand(${test} ID 141)
  brelo_tree_paths(${test} PRIVATE BUILD
    STUB_OLD=$<TARGET_FILE:update_obj_stub_old>
    STUB_NEW=$<TARGET_FILE:update_obj_stub_new>)
  add_dependencies(${test} update_obj_stub_old update_obj_stub_new)
endforeach()

brelo_add_test(update_obj_standin_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_obj_standin_test.cpp
  LIBS brelo_update_core brelo_standin_service_testing
  LABELS processes
  TIMEOUT 90)
brelo_embed_brand(update_obj_standin_test ID 141)
brelo_tree_paths(update_obj_standin_test PRIVATE BUILD
  STUB_OLD=$<TARGET_FILE:update_obj_stub_old>
  STUB_NEW=$<TARGET_FILE:update_obj_stub_new>
  UPDATE_PROGRAM=$<TARGET_FILE:update>)
add_dependencies(update_obj_standin_test update_obj_stub_old update_obj_stub_new standin-service update)

# The whole update against a loopback host that plays a hostile or broken
# one; after each case `brelo` starts and the program `update` answers.
brelo_add_test(update_hostile_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_hostile_host_test.cpp
  LIBS brelo_update_core brelo_http_test_servers
  LABELS processes
  TIMEOUT 120)
brelo_embed_brand(update_hostile_host_test ID 141)
brelo_tree_paths(update_hostile_host_test PRIVATE BUILD
  STUB_OLD=$<TARGET_FILE:update_obj_stub_old>
  STUB_NEW=$<TARGET_FILE:update_obj_stub_new>
  UPDATE_PROGRAM=$<TARGET_FILE:update>)
add_dependencies(update_hostile_host_test update_obj_stub_old update_obj_stub_new update)
