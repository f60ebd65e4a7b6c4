# The brand configuration. jsoncpp reads the record; the mount table behind
# the work root comes through gio-unix.
#
# brelo_embed_brand(<target> [ID <id>]) links this build's record,
# shell/brand/ProjectController.json, into a program or test as resource
# JSON/206 (or the id given: 141 in update), where
# CProjectModuleController::Load finds it.
pkg_check_modules(BRELO_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(BRELO_GIO_UNIX REQUIRED IMPORTED_TARGET gio-unix-2.0)
target_link_libraries(brelo_shell PUBLIC PkgConfig::BRELO_JSONCPP PkgConfig::BRELO_GIO_UNIX)

function(brelo_embed_brand target)
  cmake_parse_arguments(B "" "ID" "" ${ARGN})
  if(NOT B_ID)
    set(B_ID 206)
  endif()
  brelo_embed_resource(${target} TYPE JSON ID ${B_ID}
    FILE ${CMAKE_SOURCE_DIR}/shell/brand/ProjectController.json)
endfunction()

# Records given in the tests themselves; no brand linked in.
brelo_add_test(brand_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/brand_test.cpp
  LIBS brelo_shell
  LABELS parsers threads)

# The shipped record, linked in as the program links it.
brelo_add_test(brand_embedded_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/brand_embedded_test.cpp
  LIBS brelo_shell
  LABELS parsers)
brelo_embed_brand(brand_embedded_test)
brelo_tree_paths(brand_embedded_test PRIVATE SOURCE
  BRAND_RECORD_FILE=${CMAKE_SOURCE_DIR}/shell/brand/ProjectController.json)

# The reader's sources are compiled into the fuzzer for its coverage.
set(BRAND_CONFIG_SOURCES project_module_controller.cpp json_document.cpp helpers_path.cpp usb_storage.cpp)
list(TRANSFORM BRAND_CONFIG_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/shell/)
brelo_add_fuzzer(brand_config_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/brand_config_fuzzer.cpp ${BRAND_CONFIG_SOURCES}
  LIBS brelo_win PkgConfig::BRELO_JSONCPP PkgConfig::BRELO_GIO_UNIX)
if(TARGET brand_config_fuzzer)
  target_include_directories(brand_config_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
endif()
