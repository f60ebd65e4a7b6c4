# The self-study page and its chapter tab in the offscreen main frame
# against the stand-in service (userdata/testing/main_frame_fixture.h).
brelo_add_test(auto_learning_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/auto_learning_page_test.cpp
  LIBS brelo_check brelo_main_frame_fixture
  LABELS processes
  TIMEOUT 300)
brelo_embed_brand(auto_learning_page_test)
add_dependencies(auto_learning_page_test standin-service)
