# The offline sign-in's password records on real folders: what an online
# sign-in keeps, what an offline one may open, and what may stand in a
# record's place (links, folders, huge and damaged files); the reading of a
# record file is fuzzed, the password check with the right password timed.
brelo_add_test(sign_in_record_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sign_in_record_test.cpp
  LIBS brelo_store
  LABELS parsers)

brelo_add_fuzzer(sign_in_record_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sign_in_record_fuzzer.cpp
  LIBS brelo_store)

brelo_add_bench(sign_in_record_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/sign_in_record_bench.cpp
  LIBS brelo_store)
