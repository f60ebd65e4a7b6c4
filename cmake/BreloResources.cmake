# Files linked into executables and libraries, and the version note every
# program carries:
#   brelo_embed_resource(<target> TYPE <type> ID <id> FILE <path>)
#   brelo_version_stamp(<target> VERSION <text>)
# The bytes go in through the assembler's .incbin, so even files of tens of
# MB cost a copy, not a compile. platform/win/resource.h finds resources;
# platform/win/version_stamp.h reads the note, also from another program's
# file without running it.

enable_language(ASM)

set(BRELO_RESOURCES_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated/brelo_resources)

# Checks that a name can go into generated C++ and assembler text as it is.
function(_brelo_check_plain_name what value)
  if(NOT value MATCHES "^[A-Za-z0-9_.-]+$")
    message(FATAL_ERROR "${what} '${value}' may hold only letters, digits, '_', '.' and '-'")
  endif()
endfunction()

function(brelo_embed_resource target)
  cmake_parse_arguments(R "" "TYPE;ID;FILE" "" ${ARGN})
  if(NOT TARGET ${target} OR NOT R_TYPE OR NOT R_ID OR NOT R_FILE)
    message(FATAL_ERROR "brelo_embed_resource(<target> TYPE <type> ID <id> FILE <path>)")
  endif()
  _brelo_check_plain_name("resource type" "${R_TYPE}")
  _brelo_check_plain_name("resource id" "${R_ID}")
  get_filename_component(path "${R_FILE}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(path MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "brelo_embed_resource: the path '${path}' cannot be quoted for the assembler")
  endif()

  get_target_property(count ${target} BRELO_RESOURCE_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR next "${count} + 1")
  set_target_properties(${target} PROPERTIES BRELO_RESOURCE_COUNT ${next})

  string(MAKE_C_IDENTIFIER "brelo_resource_${target}_${count}" symbol)
  set(dir ${BRELO_RESOURCES_GENERATED_DIR}/${target})
  set(asm ${dir}/resource_${count}.S)
  set(cpp ${dir}/resource_${count}.cpp)
  file(CONFIGURE OUTPUT ${asm} @ONLY CONTENT [[
/* Generated: resource @R_TYPE@/@R_ID@ of @target@. */
    .section .rodata.@symbol@,"a",@progbits
    .balign 16
    .globl @symbol@_begin
    .hidden @symbol@_begin
@symbol@_begin:
    .incbin "@path@"
    .globl @symbol@_end
    .hidden @symbol@_end
@symbol@_end:
    .byte 0, 0
    .section .note.GNU-stack,"",@progbits
]])
  file(CONFIGURE OUTPUT ${cpp} @ONLY CONTENT [[
// Generated: registers resource @R_TYPE@/@R_ID@ of @target@ while it is loaded.
#include <cstddef>

#include "platform/win/resource.h"

extern "C" const char @symbol@_begin[];
extern "C" const char @symbol@_end[];

namespace {

struct Registration {
  Registration() {
    win::RegisterResource("@R_TYPE@", "@R_ID@", @symbol@_begin,
                          static_cast<std::size_t>(@symbol@_end - @symbol@_begin));
  }
  ~Registration() { win::UnregisterResource("@R_TYPE@", "@R_ID@", @symbol@_begin); }
} registration;

}  // namespace
]])
  # The assembler does not report .incbin inputs, so the object is told.
  set_source_files_properties(${asm} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${path})
  target_sources(${target} PRIVATE ${asm} ${cpp})
  target_link_libraries(${target} PRIVATE brelo_win)
endfunction()

function(brelo_version_stamp target)
  cmake_parse_arguments(V "" "VERSION" "" ${ARGN})
  if(NOT TARGET ${target} OR "${V_VERSION}" STREQUAL "")
    message(FATAL_ERROR "brelo_version_stamp(<target> VERSION <text>)")
  endif()
  get_target_property(stamped ${target} BRELO_VERSION_STAMP)
  if(stamped)
    message(FATAL_ERROR "brelo_version_stamp: ${target} is already stamped with ${stamped}")
  endif()
  # The text goes in as byte values, so no character needs quoting.
  string(HEX "${V_VERSION}" hex)
  string(REGEX MATCHALL ".." pairs "${hex}")
  list(LENGTH pairs length)
  set(plain TRUE)
  foreach(pair ${pairs})
    if(pair STRLESS "20" OR pair STREQUAL "7f")
      set(plain FALSE)
    endif()
  endforeach()
  if(length GREATER 255 OR NOT plain)
    message(FATAL_ERROR "brelo_version_stamp: '${V_VERSION}' is not a one-line text of at most 255 bytes")
  endif()
  set_target_properties(${target} PROPERTIES BRELO_VERSION_STAMP "${V_VERSION}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE ",$" "" bytes "${bytes}")
  set(asm ${BRELO_RESOURCES_GENERATED_DIR}/${target}/version_stamp.S)
  file(CONFIGURE OUTPUT ${asm} @ONLY CONTENT [[
/* Generated: the version note of @target@. */
    .section .note.brelo.version,"a",@note
    .balign 4
    .long 6          /* owner size: "Brelo" and its zero */
    .long 2f - 1f    /* version text size */
    .long 1          /* note type: version text */
    .asciz "Brelo"
    .balign 4
1:  .byte @bytes@
2:  .balign 4
    .section .note.GNU-stack,"",@progbits
]])
  target_sources(${target} PRIVATE ${asm})
endfunction()
