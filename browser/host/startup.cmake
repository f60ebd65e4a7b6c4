# tasklane's start-up: reading the command text, the crash handler, the
# inspector switch, the single-instance rule, the message loop, and main.
target_sources(brelo_tasklane_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/host_command_line.cpp)
# What main does beyond calls: above the host window's library.
add_library(brelo_tasklane_startup STATIC ${CMAKE_CURRENT_LIST_DIR}/host_startup.cpp)
target_link_libraries(brelo_tasklane_startup PUBLIC brelo_tasklane_browser brelo_tasklane_core brelo_win)

# The command text comes from another program: labelled parsers.
brelo_add_test(tasklane_command_line_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/host_command_line_test.cpp
  LIBS brelo_tasklane_core
  LABELS parsers)
brelo_tree_paths(tasklane_command_line_test PRIVATE BUILD
  BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR})
add_dependencies(tasklane_command_line_test taskwebpages)

# The window's icon: one SVG rendered at the four sizes the toolkit gives
# every window (its resource path is the program folder + "/skin/").
find_program(BRELO_RSVG_CONVERT rsvg-convert REQUIRED)
set(tasklane_icon_svg ${CMAKE_CURRENT_LIST_DIR}/skin/icon/tasklane.svg)
set(tasklane_icon_dir ${BRELO_BROWSER_PROGRAM_DIR}/skin/brandRelatedImage)
set(tasklane_icons)
foreach(pair "app_icon_small.png:16" "app_icon_small@2x.png:32" "app_icon.png:64" "app_icon@2x.png:128")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 size)
  add_custom_command(OUTPUT ${tasklane_icon_dir}/${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tasklane_icon_dir}
    COMMAND ${BRELO_RSVG_CONVERT} --format=png -w ${size} -h ${size} --output=${tasklane_icon_dir}/${file} ${tasklane_icon_svg}
    DEPENDS ${tasklane_icon_svg}
    COMMENT "Rendering tasklane's icon at ${size} pixels"
    VERBATIM)
  list(APPEND tasklane_icons ${tasklane_icon_dir}/${file})
endforeach()
add_custom_target(tasklane_icon ALL DEPENDS ${tasklane_icons})
brelo_product_files(${tasklane_icons})

add_executable(tasklane ${CMAKE_CURRENT_LIST_DIR}/tasklane_main.cpp)
target_link_libraries(tasklane PRIVATE brelo_tasklane_startup brelo_tasklane_browser brelo_tasklane_core brelo_dorvik brelo_shell brelo_ui brelo_toolkit_gtk brelo_web
  brelo_win)
set_target_properties(tasklane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${BRELO_BROWSER_PROGRAM_DIR})
# What the program loads when it runs: components, their lists, the page
# manager stand-in, the task pages, the icon.
add_dependencies(tasklane plugbay Navcore Bindery Portico Heirloom Pagehost brelo_component_config
  taskwebpages tasklane_icon brelo_tasklane_skin tasklane_web_extension)

# The real program on the test display, started as the wizard starts it.
# No sanitizer label: it runs WebKit's web process.
brelo_add_test(tasklane_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tasklane_process_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/x_dialogs.cpp
  LIBS brelo_win brelo_toolkit_gtk_testing
  RESOURCE_LOCK x_display
  TIMEOUT 300)
brelo_tree_paths(tasklane_process_test PRIVATE BUILD BRELO_TASKLANE=$<TARGET_FILE:tasklane>)
add_dependencies(tasklane_process_test tasklane)

# The section chooser through the real program: stand-in service, the page
# script variable and a main window played by the test.
brelo_add_test(tasklane_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tasklane_e2e_test.cpp
  LIBS brelo_standin_service_testing brelo_service brelo_win
  RESOURCE_LOCK x_display
  TIMEOUT 240)
brelo_embed_brand(tasklane_e2e_test)
brelo_tree_paths(tasklane_e2e_test PRIVATE BUILD BRELO_TASKLANE=$<TARGET_FILE:tasklane>)
add_dependencies(tasklane_e2e_test tasklane standin-service)

# Each task page through the real program against the stand-in service: the
# page manager reports the load, the loading window goes, and a picture of
# the window is kept as an artifact. No sanitizer label: WebKit's web process.
brelo_add_test(tasklane_pages_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tasklane_pages_test.cpp
  LIBS brelo_standin_service_testing brelo_service brelo_toolkit_testing brelo_win
  RESOURCE_LOCK x_display
  TIMEOUT 360)
brelo_embed_brand(tasklane_pages_test)
brelo_tree_paths(tasklane_pages_test PRIVATE BUILD BRELO_TASKLANE=$<TARGET_FILE:tasklane>)
add_dependencies(tasklane_pages_test tasklane standin-service)

# The benchmark of the real program, only in builds with benchmarks.
if(BRELO_BENCH)
  include(${CMAKE_CURRENT_LIST_DIR}/bench/tasklane_bench.cmake OPTIONAL)
endif()
