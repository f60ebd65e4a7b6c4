# The self-study results page in the main frame's fixture (the stand-in
# service, the demo teacher signed in): a collected self-study chapter's
# works per module, sorting, comments, recordings into GStreamer's fake
# sink, the score table read back, the correcting program's answers.
brelo_add_test(detail_auto_learning_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/detail_auto_learning_page_test.cpp
  LIBS brelo_check brelo_main_frame_fixture brelo_audio_testing brelo_xls_test_support
  LABELS processes parsers
  TIMEOUT 240)
brelo_embed_brand(detail_auto_learning_page_test)
add_dependencies(detail_auto_learning_page_test standin-service gradewell)
brelo_tree_paths(detail_auto_learning_page_test PRIVATE BUILD GRADEWELL_PROGRAM=$<TARGET_FILE:gradewell>)
