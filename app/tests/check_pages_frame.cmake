# The checking pages in the program's main frame against the stand-in
# service with the demo teacher signed in: the marking page's close, a copy
# to a drive that arrives through BRELO_REMOVABLE_DRIVES, the check option
# from an open homework.
brelo_add_test(frame_check_pages_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/check_pages_frame_test.cpp
  LIBS brelo_frame brelo_main_frame_fixture brelo_toolkit_testing brelo_skin_files
  LABELS processes
  TIMEOUT 300)
brelo_embed_brand(frame_check_pages_test)
add_dependencies(frame_check_pages_test standin-service)
