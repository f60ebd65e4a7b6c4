# Tests of the dialog base, shadow, message box and toast, on the offscreen
# host with the rendered skin; pictures are compared with references in
# golden/.
brelo_add_test(ui_dialogs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/base_dialog_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/shadow_window_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/message_box_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/auto_msg_box_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_skin_files)
brelo_tree_paths(ui_dialogs_test PRIVATE SOURCE UI_GOLDEN_DIR=${CMAKE_CURRENT_LIST_DIR}/golden)

# Every image file the ui code names must be in the rendered skin.
brelo_add_test(ui_skin_images_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/skin_images_test.cpp
  LIBS brelo_toolkit brelo_skin_files)
brelo_tree_paths(ui_skin_images_test PRIVATE SOURCE UI_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR})
