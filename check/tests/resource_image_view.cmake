# The self-study shelf in the offscreen main frame with the demo teacher's
# books and covers from the stand-in service.
brelo_add_test(resource_image_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resource_image_view_test.cpp
  LIBS brelo_check brelo_main_frame_fixture
  # Not "threads": the windows run on the UI thread, and Cairo, Pango and
  # fontconfig, uninstrumented, look racy to ThreadSanitizer.
  LABELS processes parsers)
brelo_embed_brand(resource_image_view_test)
add_dependencies(resource_image_view_test standin-service)
# The shelf takes its default cover from the program folder's skin, as
# installed: the skin beside the test program.
add_custom_command(TARGET resource_image_view_test POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${CMAKE_BINARY_DIR}/skin $<TARGET_FILE_DIR:resource_image_view_test>/skin
  VERBATIM)
