# The wizard's pages share one test fixture: the frame pages' fixture with
# the wizard's container and its message boxes recorded. A test that links
# it embeds the brand (brelo_embed_brand) and depends on standin-service.
add_library(brelo_assign_wizard_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/wizard_fixture.cpp)
target_link_libraries(brelo_assign_wizard_fixture PUBLIC brelo_assign brelo_main_frame_fixture)
brelo_test_compile_options(brelo_assign_wizard_fixture)
