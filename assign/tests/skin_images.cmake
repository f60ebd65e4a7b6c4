# Every picture the wizard's code names is in the rendered skin (the ui
# folder's check, run over this folder), and the wizard's sprites have the
# sizes their source rectangles cut.
brelo_add_test(assign_skin_images_test
  SOURCES ${CMAKE_SOURCE_DIR}/ui/tests/skin_images_test.cpp ${CMAKE_CURRENT_LIST_DIR}/wizard_skin_sprites_test.cpp
  LIBS brelo_toolkit brelo_skin_files)
brelo_tree_paths(assign_skin_images_test PRIVATE SOURCE UI_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR})
