# The render side in a real web process: a test extension alone in its
# folder (WebKit loads every library there), pages driven from the test
# under Xvfb. No sanitizer label: WebKit's web process lacks the runtime.
add_library(render_test_extension MODULE ${CMAKE_CURRENT_LIST_DIR}/render_test_extension.cpp)
target_link_libraries(render_test_extension PRIVATE brelo_web_render)
set_target_properties(render_test_extension PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/render_test_extension)

add_library(brelo_web_render_test_page STATIC ${CMAKE_CURRENT_LIST_DIR}/render_test_page.cpp)
target_link_libraries(brelo_web_render_test_page PUBLIC brelo_web)
add_dependencies(brelo_web_render_test_page render_test_extension)

brelo_add_test(web_render_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_test.cpp
  LIBS brelo_web_render_test_page
  TIMEOUT 90)

# Pure parts: the message wire form and tasks posted to the render thread.
brelo_add_test(web_render_message_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_message_test.cpp
  LIBS brelo_web_render
  LABELS parsers threads)

brelo_add_bench(web_render_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/render_bench.cpp
  LIBS brelo_web_render_test_page)
