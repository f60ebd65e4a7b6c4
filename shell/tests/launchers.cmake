# The launchers start the gradewell stand-in from "vuRaduviv/" beside the
# running program, so the test gets a link to it there; the message peer
# plays a correcting program whose window never answers.
brelo_add_test(launchers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/launchers_test.cpp
  LIBS brelo_shell
  LABELS processes threads)
brelo_embed_brand(launchers_test)
add_dependencies(launchers_test gradewell win_message_peer)
brelo_tree_paths(launchers_test PRIVATE BUILD WIN_MESSAGE_PEER=$<TARGET_FILE:win_message_peer>)
add_custom_command(TARGET launchers_test POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:launchers_test>/vuRaduviv
  COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:gradewell> $<TARGET_FILE_DIR:launchers_test>/vuRaduviv/gradewell)
