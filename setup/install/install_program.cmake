# The program `vestrainstall` in <build>/bin: the brand (JSON/177), the
# licence agreement (TXT/177), its skin archive (ZIPRES/178), a version note
# and, once the layout's rules are there, the payload appended after the
# program with our libraries linked in, so the one file installs from any
# folder (an empty payload in the sanitizer builds).
#
# The skin: our SVGs under skin/ rendered at 1x and 2x, with the warning
# and error marks of the main skin for the wizard's box, packed into one
# archive that is linked into the program.
include(BreloSkinArchive)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BRELO_INSTALL_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)

set(BRELO_INSTALL_SKIN_ZIP ${CMAKE_CURRENT_BINARY_DIR}/install_skin.zip)
brelo_render_svgs(install_skin_files SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/skin
                  OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/install_skin)
foreach(picture msgbox/icon_error msgbox/icon_waring)
  list(APPEND install_skin_files
       "${CMAKE_BINARY_DIR}/skin/Images1/${picture}.png|${picture}.png"
       "${CMAKE_BINARY_DIR}/skin/Images1/${picture}@2x.png|${picture}@2x.png")
endforeach()
brelo_skin_archive(brelo_install_skin ARCHIVE ${BRELO_INSTALL_SKIN_ZIP} FILES ${install_skin_files})
add_dependencies(brelo_install_skin brelo_skin)

# brelo_embed_install_skin(<target>): the archive as ZIPRES/178.
function(brelo_embed_install_skin target)
  brelo_embed_resource(${target} TYPE ZIPRES ID 178 FILE ${BRELO_INSTALL_SKIN_ZIP})
  add_dependencies(${target} brelo_install_skin)
endfunction()

# brelo_embed_install_licence(<target>): the agreement as TXT/177.
function(brelo_embed_install_licence target)
  brelo_embed_resource(${target} TYPE TXT ID 177 FILE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/licence.txt)
endfunction()

# The wizard's frames are decoded by the window itself; the pieces of the
# updater it shares (dialog base, skin reading, running-program prompts).
target_link_libraries(brelo_install_window PUBLIC brelo_update_window PRIVATE PkgConfig::BRELO_INSTALL_PIXBUF)
# Kept out of the window library's unity source: it brings the real worker,
# which the window's tests replace.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/window/install_app.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

add_executable(vestrainstall ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(vestrainstall PRIVATE brelo_install_window brelo_install_core brelo_toolkit_gtk brelo_ui_script)
set_target_properties(vestrainstall PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
brelo_embed_brand(vestrainstall ID 177)
brelo_embed_install_licence(vestrainstall)
brelo_embed_install_skin(vestrainstall)
brelo_version_stamp(vestrainstall VERSION ${PROJECT_VERSION})
if(COMMAND brelo_embed_install_payload)
  brelo_embed_install_payload(vestrainstall)
else()
  brelo_append_install_payload(vestrainstall)
endif()
if(COMMAND brelo_link_our_libraries_statically)
  brelo_link_our_libraries_statically(vestrainstall)
endif()
