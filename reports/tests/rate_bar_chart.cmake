# The report panels' bar chart in an offscreen window: growth on a manual
# clock, spacers, hover notifications, bars against the axis in a picture.
brelo_add_test(rate_bar_chart_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rate_bar_chart_test.cpp
  LIBS brelo_reports brelo_toolkit_testing brelo_skin_files)
