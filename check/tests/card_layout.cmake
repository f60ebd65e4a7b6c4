# The card-2 layout read through the built card library from real template
# databases.
brelo_add_test(card_layout_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/card_layout_test.cpp
  LIBS built_marksight_library brelo_check brelo_sqlbox brelo_standin_service
  LABELS parsers)
