# One pass as the program runs it: real hand-ins of every work type listed
# from the stand-in, downloaded and corrected by the default correction, then
# corrected again on the caller's thread and handed to the correcting
# program's check file, read back with that program's parser.
brelo_add_test(correct_pass_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/correct_pass_test.cpp ${CMAKE_CURRENT_LIST_DIR}/correct_mng_pass.cpp
          ${CMAKE_CURRENT_LIST_DIR}/card_package.cpp
  LIBS built_marksight_library brelo_correct brelo_service brelo_standin_service brelo_standin_service_testing gradewell_files
  LABELS threads processes
  ENVIRONMENT MARKSIGHT_INSPECTION=off
  TIMEOUT 300)
brelo_embed_brand(correct_pass_test)
add_dependencies(correct_pass_test standin-service marksight)
