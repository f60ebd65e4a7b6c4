# Helper's folders and environment record, and the Sync locks. Cases about a
# process's first answer, and the lock held by another process, run in a
# fresh copy of the executable (the *Child cases).
brelo_add_test(component_helper_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/helper_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/sync_test.cpp
  LIBS brelo_dorvik brelo_win
  LABELS processes threads
  CHILD_CASES "HelperChild.*:SyncChild.*")
