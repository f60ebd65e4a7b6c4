# The installed product without the build: the staging folder the payload is
# packed from, the payload, the packer, and a program linked like the
# installer (our libraries inside). Plain build only, as the payload is.
if(BRELO_SANITIZE OR BRELO_TSAN OR BRELO_FUZZ)
  return()
endif()

add_executable(layout_static_probe ${CMAKE_CURRENT_LIST_DIR}/layout_static_probe.cpp)
target_link_libraries(layout_static_probe PRIVATE brelo_install_core brelo_toolkit brelo_shell)
brelo_link_our_libraries_statically(layout_static_probe)
brelo_embed_install_payload(layout_static_probe)

brelo_add_test(install_layout_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_test.cpp ${CMAKE_CURRENT_LIST_DIR}/layout_support.cpp
  LABELS processes
  TIMEOUT 300)
brelo_tree_paths(install_layout_test PRIVATE
  BUILD BRELO_INSTALL_STAGING=${BRELO_INSTALL_STAGING_DIR}
        BRELO_INSTALL_PAYLOAD=${BRELO_INSTALL_PAYLOAD}
        BRELO_STATIC_PROBE=$<TARGET_FILE:layout_static_probe>
  SOURCE BRELO_ZIP_TREE=${CMAKE_SOURCE_DIR}/setup/install/payload/zip_tree.py)
# The installer itself, once it is built here; `uninstall` once it exists.
set(vestrainstall_path "")
if(TARGET vestrainstall)
  set(vestrainstall_path "$<PATH:RELATIVE_PATH,$<TARGET_FILE:vestrainstall>,${CMAKE_BINARY_DIR}>")
  add_dependencies(install_layout_test vestrainstall)
endif()
target_compile_definitions(install_layout_test PRIVATE
  BRELO_PRODUCT_HAS_UNINSTALL=$<TARGET_EXISTS:uninstall>
  BRELO_VESTRAINSTALL="${vestrainstall_path}")
add_dependencies(install_layout_test layout_static_probe brelo_install_payload)

# The installed brelo on the test display, started until it signs in.
brelo_add_test(install_layout_start_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_start_test.cpp ${CMAKE_CURRENT_LIST_DIR}/layout_support.cpp
  LABELS processes
  RESOURCE_LOCK x_display
  TIMEOUT 300)
brelo_tree_paths(install_layout_start_test PRIVATE BUILD BRELO_INSTALL_STAGING=${BRELO_INSTALL_STAGING_DIR})
add_dependencies(install_layout_start_test brelo_install_payload)
