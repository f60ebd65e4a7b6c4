# The network-image control in offscreen windows, its pictures downloaded
# from the stand-in service on 127.0.0.1. Labelled threads: the download
# centre's notices come from the download library's thread.
brelo_add_test(ui_net_img_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_img_ui_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_standin_service_testing
  LABELS threads processes)
brelo_embed_brand(ui_net_img_test)
