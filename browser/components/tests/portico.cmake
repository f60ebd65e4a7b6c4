# The window.external object: page tests through the script-component
# extension (no sanitizer label: the web process lacks the runtime).
brelo_add_test(portico_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/portico_test.cpp
  LIBS brelo_script_test_support brelo_portico_core
  TIMEOUT 120)
