# Project-wide compiler settings and the helpers every folder uses to declare
# libraries, tests, benchmarks and fuzz targets.

add_compile_options(-Wall -Wextra)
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

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
if(BRELO_BENCH)
  find_package(benchmark REQUIRED)
endif()

# brelo_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...])
# One executable per call; each test case runs in a process of its own with
# its own private HOME and XDG folders (see testing/test_main.cpp).
# Labels select the sanitizer subsets in CI: parsers, threads, processes.
function(brelo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE brelo_test_main GTest::gtest GTest::gmock ${T_LIBS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Discovery at test time flattens list-valued properties, so labels and
  # environment are set by a file that runs after the discovered list.
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${properties_file}
    "if(DEFINED ${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\" ENVIRONMENT \"${T_ENVIRONMENT}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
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
