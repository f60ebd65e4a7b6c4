# The user object as the service's link, against the stand-in: refused-token
# notices reaching windows that answer on their own threads, and the
# unread-message job asking the service.
brelo_add_test(user_obj_service_link_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_obj_service_link_test.cpp
  LIBS brelo_userdata brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS parsers processes threads)
brelo_embed_brand(user_obj_service_link_test)
add_dependencies(user_obj_service_link_test standin-service)
