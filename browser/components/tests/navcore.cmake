# The web-logic component: its decisions as tables (pure), and the component
# and its client handler over a view of the tests' making.
brelo_add_test(navcore_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/navcore_rules_test.cpp
  LIBS brelo_navcore_rules
  LABELS parsers)
