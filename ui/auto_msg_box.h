// CAutoMsgBox: the self-closing notice (toast) shown after an action, such
// as "导出Excel成功". A borderless per-pixel-alpha window: the background
// picture "homework/msgbox_tip.png" stretched over it and the text centred
// in white at font 4 (16 px). The window is the text's outline plus 40 x 20
// pixels, centred on its owner, modal for the given time or for the time
// its text takes to read (ReadingMs) when that is longer, then closed by a
// thread timer with result 1. It has no task-bar button.
//
// The text is measured with the font it is drawn with, so long texts fit.
// A text too wide for its owner less kOwnerMarginX on either side breaks
// into centred lines within that width.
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
  // What the toast leaves free on either side of its owner.
  static constexpr int kOwnerMarginX = 20;
  // Lines are never broken narrower than this (ten characters), however
  // narrow the owner.
  static constexpr int kNarrowestLine = 160;
  // The time to read a text at about seven characters (or Latin words) a
  // second, no less than the second every short notice had, no more than
  // eight, as the toast holds its owner's input meanwhile.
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

  // Shows the toast for ms milliseconds, or longer while its text needs
  // reading; returns 1 once it has closed.
  UINT ShowMessage(const std::string& text, HWND owner, UINT ms);

  // The time a text takes to read, counted in characters, a word of Latin
  // letters and digits as one: the least time a toast of it stays.
  static UINT ReadingMs(const std::string& text);

  const std::string& GetText() const { return m_sText; }

  // The outline of the text laid out in the manager's font (centred,
  // truncated to whole pixels), broken into lines when wider than
  // lineWidth (0: one line).
  static SIZE MeasureText(CPaintManagerUI& manager, const std::string& text, int font, int lineWidth = 0);

  // The last rendered picture (device pixels); null before the first.
  cairo_surface_t* GetPicture() const { return m_pPicture; }

 private:
  void RenderLayered();
  // The widest line of text that keeps the toast within its owner's width.
  int WidestLine() const;

  toolkit::ImagePtr m_pBkImage;
  std::string m_sText;
  int m_nLineWidth = 0;
  ZTimer m_Timer{this};
  cairo_surface_t* m_pPicture = nullptr;
};

// The program's toast over owner for ms milliseconds (longer while the text
// needs reading): the pages' exports and notices go through this one call,
// so that a test can record them instead of running the toast's modal loop.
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
