# How the tree is compiled and linked, for what a build costs: the compiler
# cache, the linker, and the optimisation of the test programs' own sources.
# CONTRIBUTING.md (CI) has the measurements behind each choice.

# --- compiler cache ------------------------------------------------------
#
# Every C and C++ compile goes through ccache when it is installed, keyed so
# that another clone in another folder hits the same entries: paths under the
# source tree are hashed relative to it, the working folder is not hashed, and
# debug information names files relative to the tree (cmake/compiler-launcher).
# Assembler files are never cached: ccache does not see what .incbin reads.
option(BRELO_CCACHE "Compile through ccache when it is installed" ON)
find_program(BRELO_CCACHE_PROGRAM ccache)
if(BRELO_CCACHE AND BRELO_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(BRELO_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/compiler-launcher ${CMAKE_SOURCE_DIR})
  set(CMAKE_C_COMPILER_LAUNCHER ${BRELO_COMPILER_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${BRELO_COMPILER_LAUNCHER})
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.>)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Clang's precompiled headers hold absolute paths and a time stamp, so
    # the compiles that use one are keyed by a digest of what went into it
    # (the launcher writes <pch>.sum; GCC's get one too) and name only the
    # .pch, which ccache can make relative; Clang includes the header it was
    # made from itself.
    string(APPEND CMAKE_C_FLAGS " -Xclang -fno-pch-timestamp")
    string(APPEND CMAKE_CXX_FLAGS " -Xclang -fno-pch-timestamp")
    set(CMAKE_C_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
  endif()
endif()

# --- linker --------------------------------------------------------------
#
# mold links the test programs, each with all the libraries it uses, several
# times faster than GNU ld. --as-needed keeps a program from loading every
# library that pkg-config named for GTK, WebKit and OpenCV (some 400 under
# Clang, which does not link that way by default, against 60 needed): each
# sanitized test process spent half a second in the dynamic loader.
option(BRELO_MOLD "Link with mold when it is installed" ON)
find_program(BRELO_MOLD_PROGRAM mold)
if(BRELO_MOLD AND BRELO_MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()
add_link_options(LINKER:--as-needed)

# --- test programs ---------------------------------------------------------
#
# The test programs' own sources check behaviour, not speed, and GoogleTest's
# macros make them the slowest files to optimise: CI compiles them with less
# (-Og in the g++ build, -O0 in the sanitizer builds) while the libraries they
# test keep the build type's flags. Empty: the build type's flags.
set(BRELO_TEST_OPTIMIZATION "" CACHE STRING
  "Optimisation flag for the test programs' own sources (empty: the build type's)")

# brelo_test_compile_options(<target>): the flags of a test program's own
# sources; also given to the target that precompiles the tests' headers, whose
# flags must match.
function(brelo_test_compile_options target)
  if(BRELO_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE ${BRELO_TEST_OPTIMIZATION})
  endif()
  if(BRELO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds)  # see BRELO_PCH
  endif()
endfunction()
