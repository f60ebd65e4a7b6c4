# The commit of the correcting program's answers when answer files cannot
# be written: in this process and in children under another uid or a
# file-size limit, against a real work database; and where an answer goes
# when the page shows another item than the one the program was opened on.
brelo_add_test(correct_program_handoff_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/correct_program_handoff_test.cpp
  LIBS brelo_check
  LABELS processes)
