# The teacher's whole road (scripts/road, which ./scripts/demo runs too):
# a lone vestrainstall installs the product into a fresh home, the installed
# brelo runs the main job against the stand-in, updates itself through a
# forced release, and `uninstall` takes it all off. Plain build only, as the
# payload is; needs DISPLAY. brelo-road-tool gives the road the version
# notes, the menu entry's Exec line and the registry as our code reads them,
# and compares pictures; it is never installed.
if(BRELO_SANITIZE OR BRELO_TSAN OR BRELO_FUZZ OR NOT TARGET vestrainstall OR NOT COMMAND brelo_embed_install_payload)
  return()
endif()

add_executable(brelo-road-tool ${CMAKE_CURRENT_LIST_DIR}/road_tool.cpp)
target_link_libraries(brelo-road-tool PRIVATE brelo_update_program_test_support brelo_toolkit_testing brelo_win)
set_target_properties(brelo-road-tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

brelo_add_test(install_road_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/road_test.cpp
  LIBS brelo_win
  LABELS e2e
  RESOURCE_LOCK x_display
  TIMEOUT 900)
brelo_tree_paths(install_road_test PRIVATE SOURCE BRELO_ROAD=${CMAKE_SOURCE_DIR}/scripts/road)
add_dependencies(install_road_test brelo-road-tool vestrainstall uninstall standin-service brelo_install_payload)
