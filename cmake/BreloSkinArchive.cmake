# Skin archives: ZIP files of layouts and pictures that a program's windows
# are built from.
#   brelo_render_svgs(<out-var> SOURCE_DIR <dir> OUTPUT_DIR <dir> [PREFIX <entry prefix>])
#     renders every SVG under SOURCE_DIR to PNG at 1x (x.png) and 2x
#     (x@2x.png) under OUTPUT_DIR and appends "<png>|<entry>" pairs to
#     <out-var>, the entry being PREFIX + the SVG's relative path with .png.
#   brelo_skin_archive(<target> ARCHIVE <zip> FILES <file>|<entry> ...)
#     packs the files under their entry names into ARCHIVE, staged afresh
#     each build (a file dropped from the list leaves the archive too) with a
#     fixed time stamp (the same archive between builds), written under a
#     temporary name and renamed into place; <target> builds it.
find_program(BRELO_RSVG_CONVERT rsvg-convert REQUIRED)

function(brelo_render_svgs out_var)
  cmake_parse_arguments(R "" "SOURCE_DIR;OUTPUT_DIR;PREFIX" "" ${ARGN})
  if(NOT R_SOURCE_DIR OR NOT R_OUTPUT_DIR)
    message(FATAL_ERROR "brelo_render_svgs(<out-var> SOURCE_DIR <dir> OUTPUT_DIR <dir> [PREFIX <prefix>])")
  endif()
  file(GLOB_RECURSE svgs CONFIGURE_DEPENDS RELATIVE ${R_SOURCE_DIR} ${R_SOURCE_DIR}/*.svg)
  set(pairs ${${out_var}})
  foreach(svg IN LISTS svgs)
    string(REGEX REPLACE "\\.svg$" "" stem "${svg}")
    get_filename_component(dir "${R_OUTPUT_DIR}/${stem}" DIRECTORY)
    set(png1 ${R_OUTPUT_DIR}/${stem}.png)
    set(png2 ${R_OUTPUT_DIR}/${stem}@2x.png)
    add_custom_command(
      OUTPUT ${png1} ${png2}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${BRELO_RSVG_CONVERT} --format=png --zoom=1 --output=${png1} ${R_SOURCE_DIR}/${svg}
      COMMAND ${BRELO_RSVG_CONVERT} --format=png --zoom=2 --output=${png2} ${R_SOURCE_DIR}/${svg}
      DEPENDS ${R_SOURCE_DIR}/${svg}
      COMMENT "Rendering skin ${stem}"
      VERBATIM)
    list(APPEND pairs "${png1}|${R_PREFIX}${stem}.png" "${png2}|${R_PREFIX}${stem}@2x.png")
  endforeach()
  set(${out_var} ${pairs} PARENT_SCOPE)
endfunction()

function(brelo_skin_archive target)
  cmake_parse_arguments(A "" "ARCHIVE" "FILES" ${ARGN})
  if(NOT A_ARCHIVE OR NOT A_FILES)
    message(FATAL_ERROR "brelo_skin_archive(<target> ARCHIVE <zip> FILES <file>|<entry> ...)")
  endif()
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target}.stage)
  get_filename_component(archive_dir ${A_ARCHIVE} DIRECTORY)
  set(copies)
  set(sources)
  set(entries)
  foreach(pair IN LISTS A_FILES)
    if(NOT pair MATCHES "^([^|]+)\\|([^|]+)$")
      message(FATAL_ERROR "brelo_skin_archive: '${pair}' is not <file>|<entry>")
    endif()
    set(file ${CMAKE_MATCH_1})
    set(entry ${CMAKE_MATCH_2})
    if(entry MATCHES "(^/|\\.\\.)")
      message(FATAL_ERROR "brelo_skin_archive: the entry '${entry}' leaves the archive's folder")
    endif()
    get_filename_component(entry_dir ${stage}/${entry} DIRECTORY)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E make_directory ${entry_dir}
                       COMMAND ${CMAKE_COMMAND} -E copy ${file} ${stage}/${entry})
    list(APPEND sources ${file})
    list(APPEND entries ${entry})
  endforeach()
  add_custom_command(OUTPUT ${A_ARCHIVE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage} ${archive_dir}
    ${copies}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
            ${CMAKE_COMMAND} -E tar cf ${A_ARCHIVE}.tmp --format=zip "--mtime=2020-01-01 00:00:00" ${entries}
    COMMAND ${CMAKE_COMMAND} -E rename ${A_ARCHIVE}.tmp ${A_ARCHIVE}
    DEPENDS ${sources}
    COMMENT "Packing ${A_ARCHIVE}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${A_ARCHIVE})
endfunction()
