# Linked into the test programs that store picture C: it names the module
# the build made (bin/libbrelo_picture_c.so) before main runs. Both names of
# this file are interfaces over object libraries: an object library's own
# dependencies do not reach the programs that take its objects, an
# interface library's do, so building a test builds the files it opens.
add_library(built_picture_c_module_objects OBJECT ${CMAKE_CURRENT_LIST_DIR}/built_picture_c_module.cpp)
target_link_libraries(built_picture_c_module_objects PUBLIC brelo_correct)
brelo_tree_paths(built_picture_c_module_objects PRIVATE BUILD PICTURE_C_MODULE_PATH=$<TARGET_FILE:brelo_picture_c>)
add_library(built_picture_c_module INTERFACE)
target_sources(built_picture_c_module INTERFACE $<TARGET_OBJECTS:built_picture_c_module_objects>)
target_link_libraries(built_picture_c_module INTERFACE brelo_correct)
add_dependencies(built_picture_c_module built_picture_c_module_objects brelo_picture_c)

# Linked into the test programs that read cards through the program's
# loader: it names the library the build made (bin/libmarksight.so) before
# main runs, and the picture C module, as reading cards stores picture C.
add_library(built_marksight_library_objects OBJECT ${CMAKE_CURRENT_LIST_DIR}/built_marksight_library.cpp)
target_link_libraries(built_marksight_library_objects PUBLIC brelo_correct)
brelo_tree_paths(built_marksight_library_objects PRIVATE BUILD MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>)
add_library(built_marksight_library INTERFACE)
target_sources(built_marksight_library INTERFACE $<TARGET_OBJECTS:built_marksight_library_objects>)
target_link_libraries(built_marksight_library INTERFACE built_picture_c_module)
add_dependencies(built_marksight_library built_marksight_library_objects marksight)

# How the program opens the library: on first use, and what a missing or
# wrong library gives.
brelo_add_test(marksight_library_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_library_test.cpp
  LIBS built_marksight_library brelo_correct
  LABELS parsers)
brelo_tree_paths(marksight_library_test PRIVATE BUILD MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>)
