# The update and download hosts' generated files: the answer-card database
# and its description, and the users' head images.
brelo_add_test(standin_downloads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/downloads_test.cpp
  LIBS brelo_standin_service brelo_standin_service_testing
  LABELS processes)
brelo_embed_brand(standin_downloads_test)
