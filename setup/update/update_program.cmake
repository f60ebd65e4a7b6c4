# The program `update` in <build>/bin beside `brelo`, with the brand
# (JSON/141), its skin archive (ZIPRES/178) and a version note.
#
# The skin: our SVGs under skin/ rendered at 1x and 2x, with the pictures
# the program's message box names and the brand's icon (from the main
# skin), packed into one archive that is linked into the program.
include(BreloSkinArchive)

set(BRELO_UPDATE_SKIN_ZIP ${CMAKE_CURRENT_BINARY_DIR}/update_skin.zip)
brelo_render_svgs(update_skin_files SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/skin
                  OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/update_skin)
foreach(picture App/SysButton/main_close App/SysButton/btn_bkg_3 msgbox/icon_error
                brandRelatedImage/app_icon_small brandRelatedImage/app_icon)
  list(APPEND update_skin_files
       "${CMAKE_BINARY_DIR}/skin/Images1/${picture}.png|${picture}.png"
       "${CMAKE_BINARY_DIR}/skin/Images1/${picture}@2x.png|${picture}@2x.png")
endforeach()
brelo_skin_archive(brelo_update_skin ARCHIVE ${BRELO_UPDATE_SKIN_ZIP} FILES ${update_skin_files})
add_dependencies(brelo_update_skin brelo_skin)

# brelo_embed_update_skin(<target>): the archive as ZIPRES/178.
function(brelo_embed_update_skin target)
  brelo_embed_resource(${target} TYPE ZIPRES ID 178 FILE ${BRELO_UPDATE_SKIN_ZIP})
  add_dependencies(${target} brelo_update_skin)
endfunction()

# Kept out of the window library's unity source: they bring the real check,
# worker and message box, which the window's tests replace.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/window/window_flow.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/window/update_app.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The window flow, opened by `update` only when it shows its window, so the
# start-up question loads no GTK. Only its entry is seen from outside.
add_library(brelo_update_window_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/module/window_module_entry.cpp)
target_link_libraries(brelo_update_window_module PRIVATE brelo_update_window brelo_update_core brelo_toolkit_gtk
                      brelo_ui_script)
target_link_options(brelo_update_window_module PRIVATE -Wl,--exclude-libs,ALL)
set_target_properties(brelo_update_window_module PROPERTIES PREFIX lib OUTPUT_NAME brelo_update_window
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  BUILD_RPATH "\$ORIGIN" INSTALL_RPATH "\$ORIGIN")

add_executable(update ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(update PRIVATE brelo_update_core brelo_win ${CMAKE_DL_LIBS})
add_dependencies(update brelo_update_window_module)
# Run from its copy in the work folder, it finds the libraries copied
# beside it before those of the build.
set_target_properties(update PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  BUILD_RPATH "\$ORIGIN"
  INSTALL_RPATH "\$ORIGIN")
brelo_embed_brand(update ID 141)
brelo_embed_update_skin(update)
brelo_version_stamp(update VERSION ${PROJECT_VERSION})
