# The export and interface tables of the object manager and the
# window.external object, loaded from the program folder as a host would.
brelo_add_test(shipped_components_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shipped_components_test.cpp
  LIBS brelo_dorvik brelo_web_render ${CMAKE_DL_LIBS})
add_dependencies(shipped_components_test Bindery Portico)
brelo_tree_paths(shipped_components_test PRIVATE BUILD
  BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR})
