# The report pages' pictures have the sizes their image strings cut, and
# every picture the pages' code names is in the rendered skin (the ui
# folder's check, run over this folder).
brelo_add_test(reports_skin_images_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_skin_pictures_test.cpp ${CMAKE_SOURCE_DIR}/ui/tests/skin_images_test.cpp
  LIBS brelo_toolkit brelo_skin_files)
brelo_tree_paths(reports_skin_images_test PRIVATE SOURCE UI_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR})
