// The updater's one window: a borderless 560 x 400 frame with an image
// shadow and three pages (no update, update available, updating), built in
// code with its pictures from the skin archive linked into the program
// (ZIPRES/178). It runs the check while it is created, so it opens on the
// page that fits; "立即更新" grows it to 560 x 460, shows what the update
// brings and starts the worker, whose 1126 moves the bar and whose 1127
// ends the window.
//
// Results of the modal loop: 1 (确定, 下次再说, the worker's end), 2 (the
// close button).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/toolkit/resource_source.h"
#include "platform/toolkit/ui.h"
#include "setup/update/update_check.h"
#include "ui/shadow_window.h"

class ZMessageBoxDlg;

namespace update {

inline constexpr unsigned kSkinResourceId = 178;
inline constexpr char kSkinResourceType[] = "ZIPRES";

// The skin archive linked into the program, opened once; null when the
// program carries none (the windows are then built without pictures).
toolkit::ResourceSourcePtr OpenSkinArchive();
// A path at which an entry of the skin archive can be opened as a file (for
// readers that take only paths, like the shadow); empty when it is missing.
std::string SkinEntryPath(const std::string& name);
// The archive as the source of every window's pictures, names relative to
// its root. False when the program carries none.
bool InstallUpdateSkin();

// The base of the updater's windows: no caption, the top 90 pixels a drag
// area until the window says otherwise, no maximising, "btnClose" closes
// with 2.
class ZBaseDialog : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "ZBaseDialog"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // Deletes the object: a base dialog lives on the heap unless its class
  // says otherwise.
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override {}
  std::string GetSkinFolder() override { return {}; }
  std::string GetSkinFile() override { return {}; }
  std::string GetResourceID() const override { return {}; }
  LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void Notify(TNotifyUI& msg) override;

  // Default: initial and minimum size 800 x 600.
  virtual void InitPaintManager();
  virtual CControlUI* BuildUI();

 protected:
  // Whether the message went through the shadow (lRes its answer).
  bool RouteThroughShadow(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

 private:
  LRESULT OnCreateDialog();
  Quartzlib::ShadowRoute m_shadowRoute;
};

// The bar of the updating page: fill, point and rest side by side over the
// track picture.
class ZInstallProgressUI : public CHorizontalLayoutUI {
 public:
  static constexpr int kBarWidth = 520;
  static constexpr int kPointWidth = 5;
  static constexpr int kMaxFillWidth = kBarWidth - kPointWidth;

  ZInstallProgressUI();
  std::string GetClass() const override { return "ZInstallProgressUI"; }

  CControlUI* Fill() const { return m_pFill; }
  CControlUI* Point() const { return m_pPoint; }
  CControlUI* Rest() const { return m_pRest; }

 private:
  CControlUI* m_pFill = nullptr;
  CControlUI* m_pPoint = nullptr;
  CControlUI* m_pRest = nullptr;
};

class ZNotNeedUpdatePage : public CVerticalLayoutUI {
 public:
  ZNotNeedUpdatePage();
};

class ZUpDateTipPage : public CVerticalLayoutUI {
 public:
  ZUpDateTipPage();
};

class ZUpDatingPage : public CVerticalLayoutUI {
 public:
  ZUpDatingPage();
  // File `done` of `total` (or bytes): the fill and the percentage; a total
  // of 0 or less changes nothing.
  void SetProgress(std::uint64_t done, std::int64_t total);

  ZInstallProgressUI* Progress() const { return m_pProgress; }
  CLabelUI* ProgressText() const { return m_pText; }

 private:
  ZInstallProgressUI* m_pProgress = nullptr;
  CLabelUI* m_pText = nullptr;
};

// "1.<line>" to "8.<line>" into the page's item labels; later lines have
// no label.
void FillUpdateItems(CContainerUI& page, const sUpdateInfo& info);

class ZMainFrame : public ZBaseDialog {
 public:
  static constexpr UINT kMsgProgress = 1126;
  static constexpr UINT kMsgFinished = 1127;
  static constexpr int kWidth = 560;
  static constexpr int kHeight = 400;
  static constexpr int kUpdatingHeight = 460;

  // What the window asks of the rest of the program; tests give their own.
  struct Hooks {
    // The update check (CheckForUpdate with a fresh record).
    std::function<int(sUpdateInfo&)> check;
    // Starts the worker, which reports to the window.
    std::function<void(HWND)> startWorker;
    // What the failure box says when the worker knows more than that the
    // update failed; empty (or no hook) for the usual text.
    std::function<std::string()> failureText;
  };
  static Hooks DefaultHooks();

  explicit ZMainFrame(Hooks hooks = DefaultHooks());
  ~ZMainFrame() override;

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // The owner destroys the object.
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  std::string GetResourceID() const override { return std::to_string(kSkinResourceId); }
  void InitPaintManager() override;
  CControlUI* BuildUI() override;
  void Notify(TNotifyUI& msg) override;

  void StartUpdate();
  void AttachWindowShadow();

  // "%s更新程序" with the brand name.
  static std::string Title();

  // ---- what tests look at ----
  int CheckResult() const { return m_nCheckResult; }
  Quartzlib::CShadowWindow& Shadow() { return m_Shadow; }
  // The failure box while it is up, else null.
  ZMessageBoxDlg* FailureBox() const { return m_pFailureBox; }

 private:
  void ShowFailureAndClose();

  Hooks m_hooks;
  int m_nCheckResult = 0;
  Quartzlib::CShadowWindow m_Shadow;
  ZMessageBoxDlg* m_pFailureBox = nullptr;
  bool m_bFinished = false;
};

}  // namespace update
