# The answer-card database update against the stand-in service. The
# executable lives in a folder of its own, because the user object's update
# writes "mksd.db" beside the running program; its cases take turns there.
brelo_add_test(user_obj_vora_db_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_obj_vora_db_test.cpp
  LIBS brelo_userdata brelo_standin_service_testing brelo_http_test_servers
  LABELS processes
  RESOURCE_LOCK user_obj_vora_db_program_folder)
brelo_embed_brand(user_obj_vora_db_test)
set_target_properties(user_obj_vora_db_test PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/vora_db_program)
