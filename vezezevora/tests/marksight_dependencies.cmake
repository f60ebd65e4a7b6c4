# What libmarksight.so needs at run time (readelf and ldd of the built
# library) and its display module's windows on a private X server.
if(NOT TARGET marksight OR NOT TARGET marksight_display)
  return()
endif()

brelo_add_test(marksight_dependencies_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_dependencies_test.cpp
  LIBS opencv_core ${CMAKE_DL_LIBS}
  LABELS processes)
target_include_directories(marksight_dependencies_test PRIVATE ${CMAKE_SOURCE_DIR})
brelo_tree_paths(marksight_dependencies_test PRIVATE BUILD MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>
  MARKSIGHT_DISPLAY_PATH=$<TARGET_FILE:marksight_display>)
add_dependencies(marksight_dependencies_test marksight marksight_display)
