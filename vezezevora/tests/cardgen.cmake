# The card generator: the static library cardgen (OpenCV only, not the
# library under test), the command bin/cardgen and the generator's own tests.
set(CARDGEN_DIR ${CMAKE_CURRENT_LIST_DIR}/cardgen)

add_library(cardgen STATIC
  ${CARDGEN_DIR}/card_files.cpp
  ${CARDGEN_DIR}/card_generator.cpp
  ${CARDGEN_DIR}/card_image_checks.cpp
  ${CARDGEN_DIR}/card_layout.cpp
  ${CARDGEN_DIR}/card_painter.cpp
  ${CARDGEN_DIR}/card_printer.cpp
  ${CARDGEN_DIR}/card_sets.cpp
  ${CARDGEN_DIR}/command.cpp
  ${CARDGEN_DIR}/json_value.cpp
  ${CARDGEN_DIR}/page_truth.cpp
  ${CARDGEN_DIR}/peer_conditions.cpp
  ${CARDGEN_DIR}/printed_faults.cpp
  ${CARDGEN_DIR}/scan_effects.cpp
  ${CARDGEN_DIR}/seeded_random.cpp
  ${CARDGEN_DIR}/sidecar.cpp
  ${CARDGEN_DIR}/student_marks.cpp)
target_include_directories(cardgen PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(cardgen PUBLIC PkgConfig::OPENCV)

add_executable(cardgen_command ${CARDGEN_DIR}/main.cpp)
target_link_libraries(cardgen_command PRIVATE cardgen)
set_target_properties(cardgen_command PROPERTIES OUTPUT_NAME cardgen RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

brelo_add_test(cardgen_test
  SOURCES ${CARDGEN_DIR}/card_generator_test.cpp ${CARDGEN_DIR}/card_layout_test.cpp ${CARDGEN_DIR}/degradation_test.cpp
          ${CARDGEN_DIR}/command_test.cpp ${CARDGEN_DIR}/printed_faults_test.cpp
          ${CARDGEN_DIR}/box_variants_test.cpp
  LIBS cardgen)

brelo_add_test(cardgen_sidecar_test
  SOURCES ${CARDGEN_DIR}/sidecar_test.cpp ${CARDGEN_DIR}/json_value_test.cpp
  LIBS cardgen
  LABELS parsers)

# Blank template cards, for template learning.
target_sources(cardgen PRIVATE ${CARDGEN_DIR}/template_card.cpp)
brelo_add_test(cardgen_template_test
  SOURCES ${CARDGEN_DIR}/template_card_test.cpp
  LIBS cardgen)
