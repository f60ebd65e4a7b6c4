# Programs that must run from any folder, alone, such as the installer: they
# carry our shared libraries inside themselves instead of loading them.
#   brelo_link_our_libraries_statically(<target>)
#
# Each of our shared libraries gets a static twin, <name>_static, made from
# the very objects the shared one is linked from (no second compile). The
# program takes the twins whole, ahead of its own objects, so every symbol of
# ours is defined before the shared libraries come up on the link line; with
# --as-needed the linker then records none of them. The twins are linked a
# second time the ordinary way so that what they need (GTK, Cairo, the other
# twins) follows them.

set(BRELO_OUR_SHARED_LIBRARIES brelo_win brelo_toolkit brelo_toolkit_gtk brelo_web brelo_web_render brelo_dorvik)

# brelo_static_twin(<library>): called where one of our shared libraries is
# declared. The twin is made at the end of that folder, where the library's
# link list is complete and the libraries it names (pkg-config's imported
# targets among them) can be seen.
function(brelo_static_twin library)
  if(NOT library IN_LIST BRELO_OUR_SHARED_LIBRARIES)
    message(FATAL_ERROR "brelo_static_twin: ${library} is not in BRELO_OUR_SHARED_LIBRARIES")
  endif()
  # A deferred call reads its variables when it runs: the name goes in now.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _brelo_make_static_twin ${library})")
endfunction()

# The libraries of <items> with each of ours replaced by its twin.
function(_brelo_twin_link_items items out)
  set(result)
  foreach(item ${items})
    if(item IN_LIST BRELO_OUR_SHARED_LIBRARIES)
      list(APPEND result ${item}_static)
    elseif(NOT item MATCHES "^::@")  # the marks of items added from other folders
      list(APPEND result ${item})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_brelo_make_static_twin library)
  add_library(${library}_static STATIC $<TARGET_OBJECTS:${library}>)
  set_target_properties(${library}_static PROPERTIES LINKER_LANGUAGE CXX EXCLUDE_FROM_ALL ON)
  add_dependencies(${library}_static ${library})
  get_target_property(includes ${library} INTERFACE_INCLUDE_DIRECTORIES)
  if(includes)
    target_include_directories(${library}_static INTERFACE ${includes})
  endif()
  # Everything the shared library links, privately or not, its twin's users
  # must link; its public usage requirements are theirs too.
  get_target_property(private ${library} LINK_LIBRARIES)
  get_target_property(public ${library} INTERFACE_LINK_LIBRARIES)
  foreach(list private public)
    if(NOT ${list})
      set(${list})
    endif()
  endforeach()
  _brelo_twin_link_items("${private}" private)
  _brelo_twin_link_items("${public}" public)
  if(public)
    list(REMOVE_ITEM private ${public})
  endif()
  target_link_libraries(${library}_static PUBLIC ${public} PRIVATE ${private})
endfunction()

# Our shared libraries that <target> links, directly or through others, in
# the order of BRELO_OUR_SHARED_LIBRARIES.
function(_brelo_our_libraries_reached target out)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(items)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(items ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(item ${items} ${interface})
      # Static libraries name their private libraries as $<LINK_ONLY:x>.
      if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
        set(item ${CMAKE_MATCH_1})
      endif()
      if(TARGET ${item})
        list(APPEND pending ${item})
      endif()
    endforeach()
  endwhile()
  set(reached)
  foreach(library ${BRELO_OUR_SHARED_LIBRARIES})
    if(library IN_LIST seen)
      list(APPEND reached ${library})
    endif()
  endforeach()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

function(brelo_link_our_libraries_statically target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "brelo_link_our_libraries_statically: no target ${target}")
  endif()
  # The twins are made once every folder has declared its libraries, whose
  # link lists must be complete by then.
  set_property(GLOBAL APPEND PROPERTY BRELO_STATICALLY_LINKED ${target})
endfunction()

function(_brelo_link_statically_all)
  get_property(targets GLOBAL PROPERTY BRELO_STATICALLY_LINKED)
  if(NOT targets)
    return()
  endif()
  foreach(target ${targets})
    _brelo_our_libraries_reached(${target} reached)
    set(twins)
    foreach(library ${reached})
      if(NOT TARGET ${library}_static)
        message(FATAL_ERROR "brelo_link_our_libraries_statically: ${library} has no brelo_static_twin()")
      endif()
      list(APPEND twins ${library}_static)
    endforeach()
    set(archives)
    foreach(twin ${twins})
      list(APPEND archives $<TARGET_FILE:${twin}>)
    endforeach()
    list(JOIN archives "," archive_list)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive,${archive_list},--no-whole-archive")
    target_link_libraries(${target} PRIVATE ${twins})
  endforeach()
endfunction()
