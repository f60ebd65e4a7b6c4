# The object manager: the test script object component and the page tests
# that load it through the script-component extension. No sanitizer label:
# the web process lacks the runtime.
add_library(TestScriptObject MODULE ${CMAKE_CURRENT_LIST_DIR}/bindery_test_object.cpp)
target_link_libraries(TestScriptObject PRIVATE brelo_dorvik brelo_web_render)
set_target_properties(TestScriptObject PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/script-test-components)

add_library(brelo_script_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/bindery_test_support.cpp)
target_link_libraries(brelo_script_test_support PUBLIC brelo_jsobject_test_page brelo_test_env)
brelo_tree_paths(brelo_script_test_support PRIVATE BUILD
  BRELO_TEST_SCRIPT_OBJECT=$<TARGET_FILE:TestScriptObject>)
add_dependencies(brelo_script_test_support TestScriptObject jsobject_extension Bindery Portico plugbay
  brelo_component_config)

brelo_add_test(bindery_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bindery_test.cpp
  LIBS brelo_script_test_support
  TIMEOUT 120)

# The manager's refusals, references and posted events without a web process.
brelo_add_test(bindery_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bindery_unit_test.cpp
  LIBS brelo_bindery_core
  LABELS threads)
