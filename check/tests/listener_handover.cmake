# The checking pages' listeners driven by the real upload and copy managers'
# workers while an offscreen window's thread pumps: the order of the notices
# and pages deleted with notices in flight.
brelo_add_test(listener_handover_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/listener_handover_test.cpp
  LIBS brelo_check brelo_toolkit_testing brelo_skin_files
  LABELS threads)
brelo_embed_brand(listener_handover_test)
