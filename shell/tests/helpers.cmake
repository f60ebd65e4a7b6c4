# The text, path, file and digest helpers.
brelo_add_test(helpers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/helpers_text_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/helpers_path_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/helpers_digest_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/helpers_data_paths_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/helpers_windows_test.cpp
  LIBS brelo_shell
  LABELS parsers)

# A program file with a version note in the old comma form, for
# GetFileVersion; found beside the test.
add_executable(helpers_version_stamped ${CMAKE_CURRENT_LIST_DIR}/helpers_version_stamped.cpp)
brelo_version_stamp(helpers_version_stamped VERSION "1, 0, 0, 1")
add_dependencies(helpers_test helpers_version_stamped)
