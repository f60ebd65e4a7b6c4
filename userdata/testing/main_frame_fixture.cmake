# The frame's pages share one test fixture: the offscreen main window with
# the page under test in one of its tabs, the demo teacher signed in against
# the stand-in. A test that links it embeds the brand (brelo_embed_brand)
# and depends on standin-service.
add_library(brelo_main_frame_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/main_frame_fixture.cpp)
target_link_libraries(brelo_main_frame_fixture
  PUBLIC brelo_userdata brelo_ui brelo_toolkit_testing brelo_skin_files brelo_standin_service_testing GTest::gtest)
brelo_test_compile_options(brelo_main_frame_fixture)
