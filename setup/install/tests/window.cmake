# The wizard on the offscreen host with the skin (ZIPRES/178), licence
# (TXT/177) and brand (JSON/177) the program links; the folder rules are
# the real ones, the worker the test's own. The frame animation with
# pictures made in the test.
brelo_add_test(install_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
  LIBS brelo_install_window brelo_toolkit_testing
  LABELS threads)
brelo_embed_brand(install_window_test ID 177)
brelo_embed_install_skin(install_window_test)
brelo_embed_install_licence(install_window_test)
brelo_tree_paths(install_window_test PRIVATE SOURCE INSTALL_GOLDEN_DIR=${CMAKE_CURRENT_LIST_DIR}/golden)
