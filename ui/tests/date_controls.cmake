# The calendar (date arithmetic, month page, field and popup) and the
# address picker (region lists read from SQLite files, the three combos),
# on the offscreen host with the rendered skin and the generated
# config/address.db; their screenshots in the GTK host.
brelo_add_test(ui_date_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/calendar_dates_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/calendar_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/address_control_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_skin_files
  LABELS parsers)
brelo_tree_paths(ui_date_controls_test PRIVATE BUILD BRELO_ADDRESS_DB=${BRELO_ADDRESS_DB})

if(TARGET brelo_toolkit_gtk)
  brelo_add_test(ui_date_controls_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/date_controls_gtk_test.cpp
    LIBS brelo_ui_gtk_snapshot
    RESOURCE_LOCK x_display)
  brelo_tree_paths(ui_date_controls_gtk_test PRIVATE BUILD BRELO_ADDRESS_DB=${BRELO_ADDRESS_DB})
endif()
