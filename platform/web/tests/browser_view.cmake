# The browser view and its client. The error numbers are a pure table.
brelo_add_test(web_load_error_codes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/load_error_codes_test.cpp
  LIBS brelo_web
  LABELS parsers)

# The view in a real window of the GTK host with a web process running the
# render tests' extension. No sanitizer label: WebKit's web process lacks
# the runtime. Clicks and keys go through the display's one pointer and
# keyboard, hence the lock.
brelo_add_test(web_browser_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/browser_view_test.cpp
  LIBS brelo_web_render_test_page brelo_toolkit_gtk_testing brelo_toolkit_testing brelo_http_test_servers
  RESOURCE_LOCK x_display
  TIMEOUT 120)
