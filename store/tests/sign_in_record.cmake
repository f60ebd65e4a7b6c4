# The offline sign-in's password records on real folders: what an online
# sign-in keeps, what an offline one may open, and damaged record files.
brelo_add_test(sign_in_record_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sign_in_record_test.cpp
  LIBS brelo_store
  LABELS parsers)
