// ZLoadingPage: the waiting animation a data page lays over the area that
// will hold its list while the list loads on a worker: one 64 x 64 frame of
// the strip "loading/loading_s.png" (75 frames side by side), centred both
// ways in the page's rectangle and stepped every 35 ms by a thread timer of
// the shared timer table. The owner places it (usually floating) and calls
// Start when it asks for data and Stop when the data has arrived.
#pragma once

#include <string>

#include "platform/toolkit/ui.h"
#include "shell/ztimer.h"

class ZLoadingPage : public CContainerUI, public ITimer {
 public:
  static constexpr const char* kStripImage = "loading/loading_s.png";
  static constexpr const char* kImageName = "ui_ctrl_image_loadingpage_waiting";
  static constexpr int kFrameCount = 75;
  static constexpr int kFrameSize = 64;
  static constexpr UINT kFrameMs = 35;

  ZLoadingPage();
  ~ZLoadingPage() override;
  ZLoadingPage(const ZLoadingPage&) = delete;
  ZLoadingPage& operator=(const ZLoadingPage&) = delete;

  std::string GetClass() const override { return "LoadingPage"; }
  void* GetInterface(const std::string& name) override;

  // Frame 0 at once, then a new frame every 35 ms; a second Start restarts
  // at frame 0 on the same timer.
  void Start(const RECT& rc);
  // Hides the page and ends the animation; harmless when it never started.
  void Stop();
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;
  // The image control's background becomes frame k of the strip.
  void ShowFrame(int frame);

  bool IsRunning() const { return m_Timer.nTimerId != 0; }
  UINT_PTR GetTimerId() const { return m_Timer.nTimerId; }
  int GetNextFrame() const { return m_nFrame; }
  CControlUI* GetImage() const { return m_pImage; }

 private:
  std::string m_sResourcePath;
  CControlUI* m_pImage = nullptr;
  int m_nFrame = 0;
  ZTimer m_Timer{this};
};
