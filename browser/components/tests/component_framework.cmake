# Tests of the component framework, the test component libraries they load
# (build/browser/components/test-components/libTest*.so) and the list
# reader's fuzz target.
set(BRELO_COMPONENT_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(BRELO_TEST_COMPONENT_DIR ${CMAKE_CURRENT_BINARY_DIR}/test-components)

# name; extra definitions
function(brelo_test_component name)
  add_library(${name} MODULE ${BRELO_COMPONENT_TESTS_DIR}/test_component.cpp)
  target_link_libraries(${name} PRIVATE brelo_dorvik brelo_win)
  target_compile_definitions(${name} PRIVATE ${ARGN})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${BRELO_TEST_COMPONENT_DIR})
endfunction()
brelo_test_component(TestAlpha TEST_COMPONENT_NAME="Alpha")
brelo_test_component(TestBeta TEST_COMPONENT_NAME="Beta")
brelo_test_component(TestGamma TEST_COMPONENT_NAME="Gamma")
brelo_test_component(TestNoExport TEST_COMPONENT_NAME="NoExport" TEST_COMPONENT_NO_EXPORT)
brelo_test_component(TestRefusing TEST_COMPONENT_NAME="Refusing" TEST_COMPONENT_REFUSING)

brelo_add_test(component_framework_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dorvik_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/plugbay_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/component_test_support.cpp
  LIBS brelo_dorvik brelo_win ${CMAKE_DL_LIBS}
  LABELS parsers)
add_dependencies(component_framework_test plugbay brelo_component_config
  TestAlpha TestBeta TestGamma TestNoExport TestRefusing)

brelo_add_test(component_logger_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/logger_test.cpp
  LIBS brelo_dorvik
  LABELS threads)
add_dependencies(component_logger_test brelo_component_config)

brelo_add_fuzzer(component_list_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/component_list_fuzzer.cpp
  LIBS brelo_plugbay_core)
