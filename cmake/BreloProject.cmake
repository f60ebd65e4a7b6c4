# Project-wide compiler settings and the helpers every folder uses to declare
# libraries, tests, benchmarks and fuzz targets.

add_compile_options(-Wall -Wextra)
# Every compile, not only those where GLib or GTK bring it: a precompiled
# header is used only by compiles with the same threading flag.
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-pthread>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-psabi)
endif()

if(BRELO_SANITIZE AND BRELO_TSAN)
  message(FATAL_ERROR "BRELO_SANITIZE and BRELO_TSAN exclude each other")
endif()
if(BRELO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(BRELO_FUZZ)
  # Coverage feedback for the libraries a fuzzer links, not only its own file.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(BRELO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

include(BreloToolchain)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
if(BRELO_BENCH)
  find_package(benchmark REQUIRED)
endif()

# brelo_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...]
#                [TIMEOUT s] [RESOURCE_LOCK name] [CHILD_CASES pattern])
# One executable per call; each test case runs in a process of its own with
# its own private HOME and XDG folders (see testing/test_main.cpp).
# Labels select the sanitizer subsets in CI: parsers, threads, processes.
# CHILD_CASES (a gtest filter) names cases that only a copy of the executable
# started by another case runs; CTest does not list them.
# RESOURCE_LOCK x_display marks tests that take the display's one pointer and
# keyboard: they take turns on it, or, when ctest runs with the display resource file
# of .ci/lib.sh (BRELO_TEST_DISPLAYS), each gets a private display of its own.
function(brelo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;RESOURCE_LOCK;CHILD_CASES" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE brelo_test_main GTest::gtest GTest::gmock ${T_LIBS})
  brelo_test_compile_options(${name})
  if(BRELO_PCH)
    target_precompile_headers(${name} REUSE_FROM brelo_test_pch)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(filter "")
  if(T_CHILD_CASES)
    set(filter TEST_FILTER "-${T_CHILD_CASES}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    ${filter}
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Discovery at test time flattens list-valued properties, so labels and
  # environment are set by a file that runs after the discovered list.
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${properties_file}
    "if(DEFINED ${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\" ENVIRONMENT \"${T_ENVIRONMENT}\")\n"
    "  if(\"${T_RESOURCE_LOCK}\" STREQUAL \"x_display\" AND DEFINED ENV{BRELO_TEST_DISPLAYS})\n"
    "    set_tests_properties(\${${name}_TESTS} PROPERTIES RESOURCE_GROUPS \"x_displays:1\")\n"
    "  elseif(NOT \"${T_RESOURCE_LOCK}\" STREQUAL \"\")\n"
    "    set_tests_properties(\${${name}_TESTS} PROPERTIES RESOURCE_LOCK \"${T_RESOURCE_LOCK}\")\n"
    "  endif()\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()

# brelo_tree_paths(<target> <PRIVATE|INTERFACE> [BUILD <NAME>=<path>...]
#                  [SOURCE <NAME>=<path>...])
# Compile definitions naming a file of the build (BUILD; generator
# expressions such as $<TARGET_FILE:...> too) or of the source tree (SOURCE)
# for tests, their helpers and benchmarks. Each value is made relative to its
# folder: a compile that holds a path of the clone misses the compiler cache
# in every other clone. The code names the file as testenv::BuildPath(NAME)
# or testenv::SourcePath(NAME) (testing/tree_paths.h), which the target links.
function(brelo_tree_paths target scope)
  cmake_parse_arguments(P "" "" "BUILD;SOURCE" ${ARGN})
  if(NOT scope MATCHES "^(PRIVATE|INTERFACE)$" OR P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "brelo_tree_paths(<target> <PRIVATE|INTERFACE> [BUILD|SOURCE <NAME>=<path>...]...)")
  endif()
  foreach(kind BUILD SOURCE)
    set(base ${CMAKE_BINARY_DIR})
    if(kind STREQUAL "SOURCE")
      set(base ${CMAKE_SOURCE_DIR})
    endif()
    foreach(definition ${P_${kind}})
      if(NOT definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.+)$")
        message(FATAL_ERROR "brelo_tree_paths: '${definition}' is not <NAME>=<path>")
      endif()
      set(name ${CMAKE_MATCH_1})
      set(path ${CMAKE_MATCH_2})
      if(kind STREQUAL "SOURCE")
        # A built file named as a source one would be looked for in the tree.
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE in_tree)
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE in_build)
        if(NOT in_tree OR in_build)
          message(FATAL_ERROR "brelo_tree_paths: ${name}: ${path} is not a file of the source tree")
        endif()
      endif()
      target_compile_definitions(${target} ${scope} ${name}="$<PATH:RELATIVE_PATH,${path},${base}>")
    endforeach()
  endforeach()
  target_link_libraries(${target} ${scope} brelo_test_paths)
endfunction()

# brelo_add_bench(<name> SOURCES ... [LIBS ...]): never registered with CTest.
function(brelo_add_bench name)
  if(NOT BRELO_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()

# brelo_add_fuzzer(<name> SOURCES ... [LIBS ...]): a libFuzzer target, built
# only with BRELO_FUZZ (clang); .ci/run gives each one a fixed time budget.
function(brelo_add_fuzzer name)
  if(NOT BRELO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY BRELO_FUZZERS ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
include(BreloResources)

# --- precompiled headers -------------------------------------------------
#
# Parsing GoogleTest, OpenCV, jsoncpp, cpp-httplib, GTK or WebKit costs each
# compile one to three seconds, more than many of our files themselves.
# - Test executables reuse one precompiled set of GoogleTest, GoogleMock and
#   the standard headers, made once by brelo_test_pch (testing/).
# - Any other target with at least BRELO_PCH_MIN_SOURCES C++ files that
#   include one of the heavy headers below precompiles those headers for
#   itself; the targets are looked at once all folders are configured.
# With GCC only the test executables' set: GCC 12 loses the system-header
# mark of some inlined standard code in a precompiled header, so false
# -Warray-bounds warnings from <string> show up as ours. The test sources
# built with GCC go without that warning (brelo_test_compile_options); the
# libraries are compiled without precompiled headers and keep it.
option(BRELO_PCH "Precompile the heavy headers" ON)
set(BRELO_HEAVY_PCH ${BRELO_PCH})
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(BRELO_HEAVY_PCH OFF)
endif()
set(BRELO_PCH_MIN_SOURCES 3)
set(BRELO_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional>
  <set> <sstream> <string> <string_view> <thread> <vector>)
set(BRELO_HEAVY_HEADERS
  gtk/gtk.h webkit2/webkit2.h cairo.h pango/pangocairo.h
  opencv2/core.hpp opencv2/imgproc.hpp opencv2/imgcodecs.hpp
  json/json.h httplib.h)

function(_brelo_targets_of_folder folder out)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    _brelo_targets_of_folder(${subfolder} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The heavy headers a file includes, itself or through the project's own
# headers ("folder/name.h" from the top of the tree), remembered per file.
function(_brelo_heavy_includes_of_file path depth out)
  string(MD5 key "${path}")
  get_property(known GLOBAL PROPERTY BRELO_HEAVY_OF_${key} SET)
  if(known)
    get_property(found GLOBAL PROPERTY BRELO_HEAVY_OF_${key})
    set(${out} ${found} PARENT_SCOPE)
    return()
  endif()
  set(found)
  file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(header ${BRELO_HEAVY_HEADERS})
    string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${header}")
    if(includes MATCHES "<${pattern}>")
      list(APPEND found ${header})
    endif()
  endforeach()
  if(depth LESS 4)
    math(EXPR deeper "${depth} + 1")
    foreach(line ${includes})
      if(line MATCHES "\"([^\"]+)\"" AND EXISTS ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1}
         AND NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1})
        _brelo_heavy_includes_of_file(${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1} ${deeper} more)
        list(APPEND found ${more})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES found)
    # Only whole answers are remembered, not those cut off at the depth limit.
    set_property(GLOBAL PROPERTY BRELO_HEAVY_OF_${key} "${found}")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The heavy headers that at least BRELO_PCH_MIN_SOURCES of the target's C++
# files reach, in the order of BRELO_HEAVY_HEADERS.
function(_brelo_heavy_headers_of target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(counts)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR ${source_dir})
    if(NOT EXISTS ${path})
      continue()
    endif()
    _brelo_heavy_includes_of_file(${path} 0 found)
    list(APPEND counts ${found})
  endforeach()
  set(chosen)
  foreach(header ${BRELO_HEAVY_HEADERS})
    set(found ${counts})
    list(FILTER found INCLUDE REGEX "^${header}$")
    list(LENGTH found count)
    if(count GREATER_EQUAL BRELO_PCH_MIN_SOURCES)
      list(APPEND chosen ${header})
    endif()
  endforeach()
  set(${out} ${chosen} PARENT_SCOPE)
endfunction()

function(_brelo_precompile_heavy_headers)
  _brelo_targets_of_folder(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    _brelo_heavy_headers_of(${target} headers)
    foreach(header ${headers})
      # Only C++ compiles get them; '>' inside the expression is spelt out.
      target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
    endforeach()
  endforeach()
endfunction()

include(BreloUnity)

# Once every folder has declared its targets: the heavy headers are picked
# from the sources themselves, before the unity batches take their place.
function(_brelo_finish_targets)
  if(BRELO_HEAVY_PCH)
    _brelo_precompile_heavy_headers()
  endif()
  if(BRELO_UNITY)
    _brelo_unity_all()
  endif()
endfunction()
cmake_language(DEFER CALL _brelo_finish_targets)
