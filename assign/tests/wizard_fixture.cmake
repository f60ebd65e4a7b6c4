# The wizard's pages share one test fixture: the offscreen main window with
# the wizard's container, the demo teacher signed in against the stand-in,
# the message boxes recorded. A test that links it embeds the brand
# (brelo_embed_brand) and depends on standin-service.
add_library(brelo_assign_wizard_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/wizard_fixture.cpp)
target_link_libraries(brelo_assign_wizard_fixture
  PUBLIC brelo_assign brelo_toolkit_testing brelo_skin_files brelo_standin_service_testing GTest::gtest)
brelo_test_compile_options(brelo_assign_wizard_fixture)
