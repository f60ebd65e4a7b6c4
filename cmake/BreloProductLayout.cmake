# The installed product: what `cmake --install <build> --component product`
# lays out in one folder, and what the installer carries. The programs find
# everything beside themselves:
#   brelo, update, uninstall, libmarksight*.so, the modules brelo and update
#   open, our shared libraries (libbrelo_*.so), mksd.db, config/address.db,
#   skin/ (real files), taskwebpage/, an empty Down/, and vuRaduviv/ as built
#   (tasklane and its helpers, the components, config/, skin/, the browser's
#   extension folders).
# A program or library belongs to the product when it is built into bin/ (its
# place below bin/ is its place in the installation) and is not one of the
# build's own tools below; our shared libraries and the three programs of the
# top belong wherever they are built. Run paths in the installation are relative ($ORIGIN, one "/.." per
# folder level below the top); the build keeps its absolute ones.
#
# Data files that go in are named with brelo_product_files(<file>...), so the
# payload is made again when one of them changes.

set(BRELO_PRODUCT_COMPONENT product)
# The payload is laid out at every change of the product: hundreds of lines
# of "Installing:" would bury the build's own output.
set(CMAKE_INSTALL_MESSAGE NEVER)
# At the top of the installation wherever the build puts them.
set(BRELO_PRODUCT_TOP_PROGRAMS brelo update uninstall)
# Built into bin/ for tests and the demo, never installed; nor the installer,
# which carries the product.
set(BRELO_NOT_PRODUCT_PROGRAMS standin-service brelo-signin cardgen_command vestrainstall)

function(brelo_product_files)
  set_property(GLOBAL APPEND PROPERTY BRELO_PRODUCT_FILES ${ARGN})
endfunction()

function(_brelo_all_targets folder out)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    _brelo_all_targets(${subfolder} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The folder of the installation <target> goes to, relative to its top ("."
# for the top), or nothing when it is not part of the product.
function(_brelo_product_place target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$" OR target IN_LIST BRELO_NOT_PRODUCT_PROGRAMS)
    return()
  endif()
  if(target IN_LIST BRELO_OUR_SHARED_LIBRARIES OR target IN_LIST BRELO_PRODUCT_TOP_PROGRAMS)
    set(${out} "." PARENT_SCOPE)
    return()
  endif()
  if(type STREQUAL "EXECUTABLE")
    get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  else()
    get_target_property(folder ${target} LIBRARY_OUTPUT_DIRECTORY)
  endif()
  if(NOT folder OR folder MATCHES "\\$<")
    return()
  endif()
  set(bin ${CMAKE_BINARY_DIR}/bin)
  cmake_path(IS_PREFIX bin "${folder}" NORMALIZE inside)
  if(inside)
    cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${bin} OUTPUT_VARIABLE place)
    if(place STREQUAL "")
      set(place ".")
    endif()
    set(${out} ${place} PARENT_SCOPE)
  endif()
endfunction()

# Called once every folder has declared its targets (see the top CMakeLists).
function(_brelo_install_product)
  _brelo_all_targets(${CMAKE_SOURCE_DIR} targets)
  set(product_targets)
  foreach(target ${targets})
    _brelo_product_place(${target} place)
    if(place STREQUAL "")
      continue()
    endif()
    set(rpath "\$ORIGIN")
    if(NOT place STREQUAL ".")
      string(REGEX REPLACE "[^/]+" ".." up "${place}")
      set(rpath "\$ORIGIN/${up}")
    endif()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}")
    install(TARGETS ${target}
      RUNTIME DESTINATION ${place} COMPONENT ${BRELO_PRODUCT_COMPONENT}
      LIBRARY DESTINATION ${place} COMPONENT ${BRELO_PRODUCT_COMPONENT}
      NAMELINK_SKIP)
    list(APPEND product_targets ${target})
  endforeach()
  set_property(GLOBAL PROPERTY BRELO_PRODUCT_TARGETS ${product_targets})

  # The data, from the folders of bin/ the build fills; only these folders,
  # not whatever a test or a run left in bin/ (logs, downloads).
  set(bin ${CMAKE_BINARY_DIR}/bin)
  install(DIRECTORY ${bin}/config/ DESTINATION config COMPONENT ${BRELO_PRODUCT_COMPONENT})
  install(DIRECTORY ${bin}/taskwebpage/ DESTINATION taskwebpage COMPONENT ${BRELO_PRODUCT_COMPONENT})
  # bin/skin is a link to the rendered skin; the installation holds the files.
  install(DIRECTORY ${CMAKE_BINARY_DIR}/skin/ DESTINATION skin COMPONENT ${BRELO_PRODUCT_COMPONENT}
    PATTERN CMakeFiles EXCLUDE PATTERN "*.cmake" EXCLUDE)
  install(DIRECTORY ${BRELO_BROWSER_PROGRAM_DIR}/config/ DESTINATION vuRaduviv/config
    COMPONENT ${BRELO_PRODUCT_COMPONENT})
  install(DIRECTORY ${BRELO_BROWSER_PROGRAM_DIR}/skin/ DESTINATION vuRaduviv/skin
    COMPONENT ${BRELO_PRODUCT_COMPONENT})
  # Where downloads land; the installation starts with it empty.
  set(empty ${CMAKE_BINARY_DIR}/generated/product/Down)
  file(MAKE_DIRECTORY ${empty})
  install(DIRECTORY ${empty} DESTINATION . COMPONENT ${BRELO_PRODUCT_COMPONENT})

  add_custom_target(brelo_product)
  if(product_targets)
    add_dependencies(brelo_product ${product_targets})
  endif()
endfunction()
cmake_language(DEFER CALL _brelo_install_product)
