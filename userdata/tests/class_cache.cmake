# The class cache against the stand-in service with the demo teacher signed
# in, on the process-wide user object and web client; readers on one thread
# while a refresh runs on another.
brelo_add_test(class_cache_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/class_cache_test.cpp
  LIBS brelo_userdata brelo_service brelo_standin_service brelo_standin_service_testing
  LABELS processes threads)
brelo_embed_brand(class_cache_test)
add_dependencies(class_cache_test standin-service)
