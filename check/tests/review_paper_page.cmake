# The page on the offscreen host with the rendered skin, over real work
# folders, a real work-records database and a template database read by the
# built card library.
brelo_add_test(review_paper_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/review_paper_page_test.cpp ${CMAKE_CURRENT_LIST_DIR}/review_page_skin_test.cpp
  LIBS built_marksight_library brelo_check brelo_sqlbox brelo_toolkit_testing brelo_skin_files
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
brelo_embed_brand(review_paper_page_test)
# The skin test reads the pages' sources for the pictures they name.
brelo_tree_paths(review_paper_page_test PRIVATE SOURCE PAGE_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR})

# Moving to the next student with card 2 painted (check/bench).
brelo_add_bench(review_paper_page_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/review_paper_page_bench.cpp
  LIBS brelo_check brelo_skin_files)

# The page in the GTK host with a real web view for the reference answers
# from the engine module, and without the module; photographed on the X
# display (Xvfb in CI).
if(TARGET brelo_toolkit_gtk AND TARGET brelo_web)
  pkg_check_modules(REVIEW_GTK_TEST_DEPS REQUIRED IMPORTED_TARGET xtst x11)
  brelo_add_test(review_paper_page_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/review_paper_page_gtk_test.cpp
            ${CMAKE_SOURCE_DIR}/platform/toolkit/gtk/tests/x_input.cpp
    LIBS built_marksight_library brelo_check brelo_sqlbox brelo_toolkit_gtk brelo_web brelo_skin_files PkgConfig::REVIEW_GTK_TEST_DEPS
    ENVIRONMENT MARKSIGHT_INSPECTION=off
    RESOURCE_LOCK x_display
    TIMEOUT 180)
  brelo_embed_brand(review_paper_page_gtk_test)
  # The browser engine module where the program finds it.
  brelo_tree_paths(review_paper_page_gtk_test PRIVATE BUILD BRELO_PROGRAM_DIR=${CMAKE_BINARY_DIR}/bin)
  add_dependencies(review_paper_page_gtk_test brelo_web_engine)
endif()

# The page on a unit test collected from the stand-in and read by the built
# card library (plain build only: the collection reads real scans).
brelo_add_test(review_paper_page_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/review_paper_page_cards_test.cpp
  LIBS built_marksight_library brelo_check brelo_standin_service brelo_standin_service_testing
       brelo_toolkit_testing brelo_skin_files
  ENVIRONMENT MARKSIGHT_INSPECTION=off
  TIMEOUT 300)
brelo_embed_brand(review_paper_page_cards_test)
add_dependencies(review_paper_page_cards_test standin-service marksight)
