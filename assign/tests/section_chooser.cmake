# The section chooser against the stand-in service with the demo teacher
# signed in: the browser host is a recording stand-in built as
# "vuRaduviv/tasklane" beside the test, the correcting program the gradewell
# stand-in linked there, so GetAppDirectory of the test finds both.
add_executable(assign_recording_tasklane ${CMAKE_CURRENT_LIST_DIR}/recording_tasklane.cpp)
target_link_libraries(assign_recording_tasklane PRIVATE brelo_win)
set_target_properties(assign_recording_tasklane PROPERTIES
  OUTPUT_NAME tasklane
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/vuRaduviv)

brelo_add_test(section_chooser_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/section_chooser_test.cpp
  LIBS brelo_assign brelo_toolkit_testing brelo_standin_service_testing
  LABELS processes parsers
  CHILD_CASES "SectionChooserWithoutHostChild.*")
brelo_embed_brand(section_chooser_test)
add_dependencies(section_chooser_test standin-service assign_recording_tasklane gradewell)
add_custom_command(TARGET section_chooser_test POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:section_chooser_test>/vuRaduviv
  COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:gradewell>
          $<TARGET_FILE_DIR:section_chooser_test>/vuRaduviv/gradewell)
