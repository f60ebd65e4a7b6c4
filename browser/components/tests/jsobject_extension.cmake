# The web-process extension that loads the script components of a program
# folder's config/jsobject.xml into every context, alone in its folder
# (WebKit loads every library there). Tests and benchmarks that drive pages
# with it name the folder BRELO_JSOBJECT_EXTENSION_DIR and the shipped
# program folder BRELO_BROWSER_PROGRAM_DIR.
set(BRELO_JSOBJECT_EXTENSION_DIR ${CMAKE_CURRENT_BINARY_DIR}/jsobject_extension)
add_library(jsobject_extension MODULE ${CMAKE_CURRENT_LIST_DIR}/jsobject_extension.cpp)
target_link_libraries(jsobject_extension PRIVATE brelo_js_components brelo_dorvik brelo_web_render)
set_target_properties(jsobject_extension PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${BRELO_JSOBJECT_EXTENSION_DIR})
# What the extension loads at run time: the manager, the shipped components
# and their lists.
add_dependencies(jsobject_extension plugbay brelo_component_config)
foreach(component Bindery Portico Heirloom)
  if(TARGET ${component})
    add_dependencies(jsobject_extension ${component})
  endif()
endforeach()

# A page driven with that extension and a program folder.
add_library(brelo_jsobject_test_page INTERFACE)
target_link_libraries(brelo_jsobject_test_page INTERFACE brelo_web_render_test_page brelo_dorvik)
brelo_tree_paths(brelo_jsobject_test_page INTERFACE BUILD
  BRELO_JSOBJECT_EXTENSION_DIR=${BRELO_JSOBJECT_EXTENSION_DIR}
  BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR})
add_dependencies(brelo_jsobject_test_page jsobject_extension)
