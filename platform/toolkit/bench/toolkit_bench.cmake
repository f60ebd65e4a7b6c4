# Layout and painting of large control trees (report grids of hundreds of
# one-pixel lines and labels).
brelo_add_bench(toolkit_layout_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_bench.cpp
  LIBS brelo_toolkit)

# A list of thousands of rows scrolled, painted and worked with the keys.
brelo_add_bench(toolkit_list_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_bench.cpp
  LIBS brelo_toolkit)
