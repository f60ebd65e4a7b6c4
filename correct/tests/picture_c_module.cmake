# How the program opens the picture C module: on the first picture C, the
# bytes it makes, and what a missing or wrong module gives.
brelo_add_test(picture_c_module_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_c_module_test.cpp
  LIBS built_picture_c_module brelo_correct marksight_codec opencv_core opencv_imgproc ${CMAKE_DL_LIBS}
  LABELS parsers)
brelo_tree_paths(picture_c_module_test PRIVATE BUILD PICTURE_C_MODULE_PATH=$<TARGET_FILE:brelo_picture_c>)
