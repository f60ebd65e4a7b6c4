# The teacher's own page against the stand-in service on the offscreen host:
# the tab "我" to the painted page, and a 2 MB head image from the open
# dialog's answer to the new picture painted.
brelo_add_bench(user_info_page_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_info_page_bench.cpp
  LIBS brelo_account brelo_skin_files brelo_standin_service_testing)
if(TARGET user_info_page_bench)
  brelo_embed_brand(user_info_page_bench)
  add_dependencies(user_info_page_bench standin-service)
endif()
