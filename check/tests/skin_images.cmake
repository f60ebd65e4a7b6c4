# Every picture the checking pages' code names is in the rendered skin (the
# ui folder's check, run over this folder), and the checking pages' pictures
# have the sizes their image strings cut.
brelo_add_test(check_skin_images_test
  SOURCES ${CMAKE_SOURCE_DIR}/ui/tests/skin_images_test.cpp ${CMAKE_CURRENT_LIST_DIR}/check_skin_sprites_test.cpp
  LIBS brelo_toolkit brelo_skin_files)
brelo_tree_paths(check_skin_images_test PRIVATE SOURCE UI_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR})
