# The window.external object: page tests through the script-component
# extension (no sanitizer label: the web process lacks the runtime), and
# the parts that run without one.
brelo_add_test(portico_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/portico_test.cpp
  LIBS brelo_script_test_support
  TIMEOUT 120)

brelo_add_test(portico_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/portico_unit_test.cpp
  LIBS brelo_portico_core
  LABELS parsers)
