// OpenCV's windows behind a C boundary; see inspection_windows.h. Nothing
// is thrown across it: an image highgui refuses is simply not shown.
#include "vezezevora/display/inspection_windows.h"

#include <opencv2/core.hpp>
#include <opencv2/highgui.hpp>

#define MARKSIGHT_DISPLAY_EXPORT extern "C" __attribute__((visibility("default")))

MARKSIGHT_DISPLAY_EXPORT void marksight_show_image(const char* window, int rows, int cols, int type, const void* data,
                                                   size_t step) {
  if (window == nullptr || data == nullptr || rows <= 0 || cols <= 0) return;
  try {
    cv::imshow(window, cv::Mat(rows, cols, type, const_cast<void*>(data), step));
  } catch (const cv::Exception&) {
  }
}

MARKSIGHT_DISPLAY_EXPORT int marksight_wait_key(void) {
  try {
    return cv::waitKey(0);
  } catch (const cv::Exception&) {
    return -1;
  }
}

MARKSIGHT_DISPLAY_EXPORT void marksight_close_windows(void) {
  try {
    cv::destroyAllWindows();
  } catch (const cv::Exception&) {
  }
}
