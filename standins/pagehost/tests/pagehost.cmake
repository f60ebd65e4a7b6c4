# The page manager's stand-in on the offscreen host with browser objects of
# the tests' own. Labelled parsers: its windows read command blocks and
# pointers from messages (the title texts are freed by the receiver).
brelo_add_test(pagehost_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pagehost_test.cpp
  LIBS brelo_pagehost_core brelo_toolkit_testing ${CMAKE_DL_LIBS}
  LABELS parsers)
target_compile_definitions(pagehost_test PRIVATE
  PAGEHOST_LIBRARY="$<TARGET_FILE:Pagehost>")
add_dependencies(pagehost_test Pagehost)
