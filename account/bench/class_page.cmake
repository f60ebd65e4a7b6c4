# The class page's reload with refresh against the stand-in service, and a
# scroll step of a class of 2,000 students, both on the offscreen host.
brelo_add_bench(class_page_reload_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/class_page_reload_bench.cpp
  LIBS brelo_account brelo_skin_files brelo_standin_service_testing)
if(TARGET class_page_reload_bench)
  brelo_embed_brand(class_page_reload_bench)
  add_dependencies(class_page_reload_bench standin-service)
endif()

brelo_add_bench(student_list_scroll_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/student_list_scroll_bench.cpp
  LIBS brelo_account brelo_skin_files)
