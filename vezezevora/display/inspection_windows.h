// The three calls of libmarksight_display.so, the module that holds the
// library's on-screen inspection windows. It is the only part that links
// OpenCV's highgui, so the library itself needs no toolkit: it opens the
// module only when windows can be shown (common/inspection_display.cpp).
// Images cross as plain fields, so either side may be built on its own.
#pragma once

#include <cstddef>

// Shows an image (OpenCV's type number, rows `step` bytes apart) in the
// named window, made on first use.
using MarksightShowImage = void (*)(const char* window, int rows, int cols, int type, const void* data, size_t step);
// Waits until a key is pressed in one of the windows; returns its code.
using MarksightWaitKey = int (*)();
using MarksightCloseWindows = void (*)();

#define MARKSIGHT_DISPLAY_MODULE "libmarksight_display.so"
#define MARKSIGHT_SHOW_IMAGE "marksight_show_image"
#define MARKSIGHT_WAIT_KEY "marksight_wait_key"
#define MARKSIGHT_CLOSE_WINDOWS "marksight_close_windows"
