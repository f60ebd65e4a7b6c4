# Linked into the test programs that read cards through the program's
# loader: it names the library the build made (bin/libmarksight.so) before
# main runs.
add_library(built_marksight_library OBJECT ${CMAKE_CURRENT_LIST_DIR}/built_marksight_library.cpp)
target_link_libraries(built_marksight_library PUBLIC brelo_correct)
brelo_tree_paths(built_marksight_library PRIVATE BUILD MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>)
add_dependencies(built_marksight_library marksight)

# How the program opens the library: on first use, and what a missing or
# wrong library gives.
brelo_add_test(marksight_library_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/marksight_library_test.cpp
  LIBS built_marksight_library brelo_correct
  LABELS parsers)
brelo_tree_paths(marksight_library_test PRIVATE BUILD MARKSIGHT_LIBRARY_PATH=$<TARGET_FILE:marksight>)
