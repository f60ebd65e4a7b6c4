# Sound files the audio tests make for themselves (a WAV by hand, Ogg Vorbis
# through GStreamer), for the player's own tests and for the ui's.
add_library(brelo_audio_testing STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/audio_test_files.cpp)
target_include_directories(brelo_audio_testing PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(brelo_audio_testing PUBLIC PkgConfig::BRELO_DESKTOP_GSTREAMER)

# The GStreamer player on a fake sink. Labelled threads: GStreamer's
# streaming threads post the end of each file to the test's thread.
brelo_add_test(desktop_audio_player_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_player_test.cpp
  LIBS brelo_desktop brelo_audio_testing
  LABELS threads)
