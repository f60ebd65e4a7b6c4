# The layering checker against small trees it plants in temporary folders.
add_test(NAME CheckLayers.PlantedTrees
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/tests/check_layers_test.py)
