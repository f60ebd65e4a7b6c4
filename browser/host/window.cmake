# The host's window base, its container and loading windows, and the skin
# archive vuruRiruvov.zip the host's windows are built from.
target_sources(brelo_tasklane_core PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/window_impl_base.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/child_pelio_browser.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gif_child_wnd.cpp)
