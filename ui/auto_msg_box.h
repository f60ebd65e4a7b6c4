// CAutoMsgBox: the self-closing notice (toast) shown after an action, such
// as "导出Excel成功". A borderless per-pixel-alpha window: the background
// picture "homework/msgbox_tip.png" stretched over it and the text centred
// in white at font 4 (16 px). The window is the text's outline plus 40 x 20
// pixels, centred on its owner, modal for the given time, then closed by a
// thread timer with result 1. It has no task-bar button. ReadingMs gives
// the time a text needs to be read.
//
// The text is measured with the font it is drawn with, so long texts fit.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "platform/toolkit/image_cache.h"
#include "shell/ztimer.h"
#include "ui/base_dialog.h"

class CAutoMsgBox : public ZBaseDialog, public ITimer {
 public:
  // The font the text is measured and drawn with.
  static constexpr int kTextFont = 4;
  static constexpr int kPaddingX = 40;
  static constexpr int kPaddingY = 20;
  // The time to read a text at about seven characters a second, no less
  // than the second every short notice had, no more than eight, as the
  // toast holds its owner's input meanwhile.
  static constexpr UINT kShortestMs = 1000;
  static constexpr UINT kMsPerCharacter = 140;
  static constexpr UINT kLongestMs = 8000;

  CAutoMsgBox();
  ~CAutoMsgBox() override;

  std::string GetWindowClassName() const override { return "CAutoMsgBox"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;

  // Shows the toast for ms milliseconds; returns 1 once it has closed.
  UINT ShowMessage(const std::string& text, HWND owner, UINT ms);

  // How long a toast of the text stays, counted in characters.
  static UINT ReadingMs(const std::string& text);

  const std::string& GetText() const { return m_sText; }

  // The outline of the text laid out in the manager's font (centred,
  // truncated to whole pixels).
  static SIZE MeasureText(CPaintManagerUI& manager, const std::string& text, int font);

  // The last rendered picture (device pixels); null before the first.
  cairo_surface_t* GetPicture() const { return m_pPicture; }

 private:
  void RenderLayered();

  toolkit::ImagePtr m_pBkImage;
  std::string m_sText;
  ZTimer m_Timer{this};
  cairo_surface_t* m_pPicture = nullptr;
};

// The program's toast over owner for ms milliseconds: the pages' exports and
// notices go through this one call, so that a test can record them instead
// of running the toast's modal loop.
void ShowAutoMessage(HWND owner, const std::string& text, UINT ms);

// Replaces the toast while it lives (tests); the previous one comes back.
// UI thread only.
class ScopedAutoMessageHook {
 public:
  using Hook = std::function<void(HWND owner, const std::string& text, UINT ms)>;
  explicit ScopedAutoMessageHook(Hook hook);
  ~ScopedAutoMessageHook();
  ScopedAutoMessageHook(const ScopedAutoMessageHook&) = delete;
  ScopedAutoMessageHook& operator=(const ScopedAutoMessageHook&) = delete;

 private:
  Hook previous_;
};
