# The copy to a removable drive: the folder functions on real folders, and
# the copy manager on a folder played as a USB drive with the teacher's real
# databases and sign-in record (links and damaged records in its place),
# its worker, its listeners and its queue.
brelo_add_test(drive_copy_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/folder_copy_test.cpp ${CMAKE_CURRENT_LIST_DIR}/drive_copy_test.cpp
  LIBS brelo_userdata
  LABELS threads parsers)
brelo_embed_brand(drive_copy_test)

brelo_add_bench(drive_copy_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/drive_copy_bench.cpp
  LIBS brelo_userdata)
