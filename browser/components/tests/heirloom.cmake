# The service object (libHeirloom.so): in the test's own process with
# managers of the test's making, windows in a peer process and the stand-in
# service. It runs JavaScriptCore in process for script arrays, whose
# conservative stack scan the sanitizers misread: no sanitizer label.
add_executable(heirloom_window_peer ${CMAKE_CURRENT_LIST_DIR}/heirloom_window_peer.cpp)
target_link_libraries(heirloom_window_peer PRIVATE brelo_win)

add_library(brelo_heirloom_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/heirloom_test_support.cpp)
target_link_libraries(brelo_heirloom_test_support PUBLIC brelo_heirloom_core brelo_test_env ${CMAKE_DL_LIBS})
brelo_tree_paths(brelo_heirloom_test_support PRIVATE BUILD
  BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR})
add_dependencies(brelo_heirloom_test_support Heirloom heirloom_window_peer)

brelo_add_test(heirloom_component_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/heirloom_component_test.cpp
  LIBS brelo_heirloom_test_support brelo_standin_service_testing brelo_service
  TIMEOUT 240)
brelo_embed_brand(heirloom_component_test)
add_dependencies(heirloom_component_test standin-service)

brelo_add_bench(heirloom_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/heirloom_bench.cpp
  LIBS brelo_heirloom_test_support)

# Real pages in a web process with the script-component extension and the
# shipped program folder (no sanitizer label: the web process lacks the
# runtime).
brelo_add_test(heirloom_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/heirloom_page_test.cpp
  LIBS brelo_heirloom_test_support brelo_heirloom_browser brelo_jsobject_test_page
       brelo_standin_service_testing brelo_service
  TIMEOUT 240)
brelo_embed_brand(heirloom_page_test)
add_dependencies(heirloom_page_test standin-service Heirloom Bindery Portico plugbay jsobject_extension)
