# The host window CPelioBrowser and its command protocol. A library of its
# own beside the core: it draws its shadow through ui/, which the
# web-process extension, linking the core, has no use for. tasklane links it.
add_library(brelo_tasklane_browser STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/pelio_browser.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/host_commands.cpp)
target_link_libraries(brelo_tasklane_browser PUBLIC brelo_tasklane_core brelo_ui ${CMAKE_DL_LIBS})

include(${CMAKE_CURRENT_SOURCE_DIR}/tests/pelio_browser.cmake)
