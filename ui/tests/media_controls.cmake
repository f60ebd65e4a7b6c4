# The sound-list player over a scripted back end on the manual clock and
# over GStreamer on a fake sink. Labelled threads: GStreamer's streaming
# threads hand the end of each file to the test's thread.
brelo_add_test(ui_midi_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/midi_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_audio_testing
  LABELS threads)
