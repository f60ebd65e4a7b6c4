# The notice box on the offscreen host, built from the noticebox.zip the
# build packs into the browser program folder's skin/; pictures are compared with
# references in noticebox_golden/. Labelled parsers: the box reads its
# layout and pictures out of an archive.
brelo_add_test(noticebox_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/noticebox_test.cpp
  LIBS brelo_noticebox brelo_shell brelo_toolkit_testing
  LABELS parsers)
brelo_tree_paths(noticebox_test PRIVATE
  BUILD BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR}
  SOURCE NOTICEBOX_GOLDEN_DIR=${CMAKE_CURRENT_LIST_DIR}/noticebox_golden)
add_dependencies(noticebox_test brelo_noticebox_skin)

# The same box in the GTK host on a real X display, clicked through the X
# server (XTest); needs DISPLAY (Xvfb in CI). A screenshot is kept.
if(TARGET brelo_toolkit_gtk)
  brelo_add_test(noticebox_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/noticebox_gtk_test.cpp
    LIBS brelo_noticebox brelo_shell brelo_toolkit_gtk_testing brelo_toolkit_testing
    # One pointer per display: tests that synthesize input take turns.
    RESOURCE_LOCK x_display)
  brelo_tree_paths(noticebox_gtk_test PRIVATE BUILD
    BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR})
  add_dependencies(noticebox_gtk_test brelo_noticebox_skin)
endif()
