# Page 3 of the assignment wizard: showing a chapter of 300 resources (the
# rows built and the window laid out and painted) on the offscreen host, the
# chapter loaded once from the stand-in service.
brelo_add_bench(third_select_book_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/third_select_book_bench.cpp
  LIBS brelo_assign brelo_skin_files brelo_standin_service_testing)
if(TARGET third_select_book_bench)
  brelo_embed_brand(third_select_book_bench)
  add_dependencies(third_select_book_bench standin-service)
endif()
