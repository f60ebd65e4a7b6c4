# Windows built from XML skins, the resource sources behind them and
# pictures decoded from bytes; labelled parsers: it feeds the builder and
# the decoder bad input.
brelo_add_test(toolkit_skin_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/skin_test.cpp
  LIBS brelo_toolkit_testing
  LABELS parsers)

brelo_add_fuzzer(dialog_builder_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialog_builder_fuzzer.cpp
  LIBS brelo_toolkit)
