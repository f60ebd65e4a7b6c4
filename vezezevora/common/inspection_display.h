// The one place where the answer-card library shows images for inspection.
// Every window of the library goes through here, so a process without a
// display, or a test, shows nothing and the analysis goes on unchanged.
#pragma once

#include <memory>
#include <string>

#include <opencv2/core.hpp>

class InspectionDisplay {
 public:
  virtual ~InspectionDisplay() = default;
  // Shows image in the window named window (created on first use).
  virtual void Show(const std::string& window, const cv::Mat& image) = 0;
  // Waits until a key is pressed in one of the windows; returns its code.
  virtual int WaitKey() = 0;
  virtual void CloseAll() = 0;
};

// Whether the default display shows windows: the X display that DISPLAY
// names can be reached and MARKSIGHT_INSPECTION is not "off".
bool InspectionWindowsAvailable();

// The display in use. Until one is installed: on-screen windows when
// InspectionWindowsAvailable(), otherwise one that shows nothing and returns
// -1 at once. Windows are shown from the thread that shows the first one.
std::shared_ptr<InspectionDisplay> CurrentInspectionDisplay();

// Replaces the display (nullptr restores the default); returns the old one.
// Tests install a recorder here to see what would have been shown.
std::shared_ptr<InspectionDisplay> InstallInspectionDisplay(std::shared_ptr<InspectionDisplay> display);

// Shorthands for the calls the library makes.
void ShowInspectionImage(const std::string& window, const cv::Mat& image);
int WaitInspectionKey();
void CloseInspectionWindows();
