# Linked into the test programs that store picture C: it names the module
# the build made (bin/libbrelo_picture_c.so) before main runs.
add_library(built_picture_c_module OBJECT ${CMAKE_CURRENT_LIST_DIR}/built_picture_c_module.cpp)
target_link_libraries(built_picture_c_module PUBLIC brelo_correct)
brelo_tree_paths(built_picture_c_module PRIVATE BUILD PICTURE_C_MODULE_PATH=$<TARGET_FILE:brelo_picture_c>)
add_dependencies(built_picture_c_module brelo_picture_c)

# Linked into the test programs that read cards through the program's
# loader: it names the library the build made (bin/libmarksight.so) before
# main runs, and the picture C module, as reading cards stores picture C
# (an object library's objects do not pass on to its users).
add_library(built_marksight_library OBJECT ${CMAKE_CURRENT_LIST_DIR}/built_marksight_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/built_picture_c_module.cpp)
target_link_libraries(built_marksight_library PUBLIC brelo_correct)
brelo_tree_paths(built_marksight_library PRIVATE BUILD MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>
  PICTURE_C_MODULE_PATH=$<TARGET_FILE:brelo_picture_c>)
add_dependencies(built_marksight_library marksight brelo_picture_c)

# How the program opens the library: on first use, and what a missing or
# wrong library gives.
brelo_add_test(marksight_library_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_library_test.cpp
  LIBS built_marksight_library brelo_correct
  LABELS parsers)
brelo_tree_paths(marksight_library_test PRIVATE BUILD MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>)
