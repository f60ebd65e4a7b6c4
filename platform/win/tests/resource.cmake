# Resources of three sizes: this test's own source (a text), an empty file
# and a generated blob of tens of MB, which must stay cheap to build.
add_executable(win_resource_test_blob ${CMAKE_CURRENT_LIST_DIR}/resource_test_blob.cpp)
set(BRELO_RESOURCE_TEST_BLOB ${CMAKE_CURRENT_BINARY_DIR}/resource_test_blob.bin)
set(BRELO_RESOURCE_TEST_EMPTY ${CMAKE_CURRENT_BINARY_DIR}/resource_test_empty.bin)
add_custom_command(OUTPUT ${BRELO_RESOURCE_TEST_BLOB}
  COMMAND win_resource_test_blob ${BRELO_RESOURCE_TEST_BLOB} 25000000
  DEPENDS win_resource_test_blob
  COMMENT "Generating the large test resource")
add_custom_command(OUTPUT ${BRELO_RESOURCE_TEST_EMPTY}
  COMMAND ${CMAKE_COMMAND} -E touch ${BRELO_RESOURCE_TEST_EMPTY})

brelo_add_test(win_resource_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resource_test.cpp
  LIBS brelo_win ${CMAKE_DL_LIBS})
brelo_tree_paths(win_resource_test PRIVATE
  BUILD RESOURCE_TEST_BLOB=${BRELO_RESOURCE_TEST_BLOB}
        RESOURCE_TEST_MODULE=$<TARGET_FILE:win_resource_test_module>
  SOURCE RESOURCE_TEST_SOURCE=${CMAKE_CURRENT_LIST_DIR}/resource_test.cpp
         RESOURCE_TEST_MODULE_SOURCE=${CMAKE_CURRENT_LIST_DIR}/resource_test_module.cpp)
brelo_embed_resource(win_resource_test TYPE TEXT ID SOURCE FILE ${CMAKE_CURRENT_LIST_DIR}/resource_test.cpp)
brelo_embed_resource(win_resource_test TYPE BLOB ID 7 FILE ${BRELO_RESOURCE_TEST_BLOB})
brelo_embed_resource(win_resource_test TYPE BLOB ID empty FILE ${BRELO_RESOURCE_TEST_EMPTY})

# A loadable library with a resource of its own.
add_library(win_resource_test_module MODULE ${CMAKE_CURRENT_LIST_DIR}/resource_test_module.cpp)
brelo_embed_resource(win_resource_test_module TYPE TEXT ID MODULE FILE ${CMAKE_CURRENT_LIST_DIR}/resource_test_module.cpp)
add_dependencies(win_resource_test win_resource_test_module)
