# The sound-list player over a scripted back end on the manual clock and
# over GStreamer on a fake sink. Labelled threads: GStreamer's streaming
# threads hand the end of each file to the test's thread.
brelo_add_test(ui_midi_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/midi_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_audio_testing
  LABELS threads)

# The comment window in offscreen windows with a recording sender, which
# runs on a worker while the window waits.
brelo_add_test(ui_comments_wnd_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/comments_wnd_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_skin_files
  LABELS threads)

# The comment window in the GTK host on a real X display; keeps a
# screenshot for a person to look at.
if(TARGET brelo_toolkit_gtk)
  brelo_add_test(ui_media_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/comments_wnd_gtk_test.cpp
    LIBS brelo_ui_gtk_snapshot
    RESOURCE_LOCK x_display)
endif()
