# The report pages' pictures have the sizes their image strings cut, and
# every picture the pages' code names is in the rendered skin (the ui
# folder's check, run over this folder; it needs at least one name, so it
# joins once the pages name a picture: until then an edit of theirs
# configures again).
set(report_skin_sources ${CMAKE_CURRENT_LIST_DIR}/report_skin_pictures_test.cpp)
file(GLOB report_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
set(report_names_pictures FALSE)
foreach(source ${report_sources})
  file(STRINGS ${source} named REGEX "\\.png")
  if(named)
    set(report_names_pictures TRUE)
    break()
  endif()
endforeach()
if(report_names_pictures)
  list(APPEND report_skin_sources ${CMAKE_SOURCE_DIR}/ui/tests/skin_images_test.cpp)
else()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${report_sources})
endif()
brelo_add_test(reports_skin_images_test
  SOURCES ${report_skin_sources}
  LIBS brelo_toolkit brelo_skin_files)
brelo_tree_paths(reports_skin_images_test PRIVATE SOURCE UI_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR})
