# The self-study page and its chapter tab in the offscreen main frame
# against the stand-in service (userdata/testing/main_frame_fixture.h).
brelo_add_test(auto_learning_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/auto_learning_page_test.cpp
  LIBS brelo_check brelo_main_frame_fixture
  LABELS processes
  TIMEOUT 300)
brelo_embed_brand(auto_learning_page_test)
add_dependencies(auto_learning_page_test standin-service)

# A catalogue of 300 chapters to the painted tree with each row's stored
# results read, against the stand-in (check/bench).
brelo_add_bench(auto_learning_page_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/auto_learning_page_bench.cpp
  LIBS brelo_check brelo_skin_files brelo_standin_service_testing brelo_toolkit_testing)
if(TARGET auto_learning_page_bench)
  brelo_embed_brand(auto_learning_page_bench)
  add_dependencies(auto_learning_page_bench standin-service)
endif()
