# The host's window base, its container and loading windows, and the skin
# archive vuruRiruvov.zip the host's windows are built from (the layouts of
# skin/xml, the pictures of skin/res drawn as SVG and rendered here), packed
# into the skin/ folder of the host's program folder.
target_sources(brelo_tasklane_core PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/window_impl_base.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/child_pelio_browser.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gif_child_wnd.cpp)

# ---- the skin archive ------------------------------------------------------
include(BreloSkinArchive)
set(BRELO_TASKLANE_SKIN_ZIP ${BRELO_BROWSER_PROGRAM_DIR}/skin/vuruRiruvov.zip)
set(tasklane_skin_files)
foreach(layout peliobrowser childpeliobrowser gifchildwnd)
  list(APPEND tasklane_skin_files "${CMAKE_CURRENT_SOURCE_DIR}/skin/xml/${layout}.xml|xml/${layout}.xml")
endforeach()
brelo_render_svgs(tasklane_skin_files SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/skin/res
                  OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/skin/res PREFIX res/)
brelo_skin_archive(brelo_tasklane_skin ARCHIVE ${BRELO_TASKLANE_SKIN_ZIP} FILES ${tasklane_skin_files})
brelo_product_files(${BRELO_TASKLANE_SKIN_ZIP})
# Whoever builds on the host's windows needs the archive in place.
add_dependencies(brelo_tasklane_core brelo_tasklane_skin)

# ---- tests -----------------------------------------------------------------
# Both read the archive the build packs (labelled parsers, as the notice
# box's tests): the skin test every picture the layouts and the tabs name,
# the window test the windows on the offscreen host.
find_package(pugixml REQUIRED)
brelo_add_test(tasklane_skin_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/skin_test.cpp
  LIBS brelo_tasklane_core brelo_shell brelo_toolkit_testing pugixml::pugixml
  LABELS parsers)
brelo_add_test(tasklane_window_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/window_test.cpp
  LIBS brelo_tasklane_core brelo_shell brelo_toolkit_testing
  LABELS parsers)
foreach(test tasklane_skin_test tasklane_window_test)
  brelo_tree_paths(${test} PRIVATE BUILD
    BRELO_TASKLANE_SKIN_ZIP=${BRELO_TASKLANE_SKIN_ZIP}
    BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR})
  add_dependencies(${test} brelo_tasklane_skin)
endforeach()
