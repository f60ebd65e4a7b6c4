// The installer's wizard: one borderless 560-wide window with an image
// shadow over a tab layout of four pages (an empty one, the settings, the
// progress with its frame animation, the finish), built in code with its
// pictures from the skin archive linked into the program (ZIPRES/178).
//
// Heights by state: settings 400, settings with the custom options 540,
// installing 460, finished 350. "立即安装" checks the folder first: a bad
// one is named in a box and nothing starts. The worker's 2034 moves the
// bar; its 2035 opens the finish page, or (wParam 1) shows what failed and
// ends the window with 1.
//
// Results of the modal loop: 0 (close box, 完成安装), 1 (a failed install).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/ui.h"
#include "setup/update/window/update_window.h"
#include "ui/z_layout_helpers.h"

namespace install {

class ZImageView;
class ZMainFrame;

// The progress bar of the progress page: the fill and the point at its
// right end, side by side over the track picture. A fill of width 0 takes
// no room at all, so only the point shows at the left end.
class ZInstallProgressUI : public ZHorizontalBox {
 public:
  static constexpr int kBarWidth = 520;
  static constexpr int kMaxFillWidth = 515;

  ZInstallProgressUI();
  std::string GetClass() const override { return "ZInstallProgressUI"; }

  CControlUI* Fill() const { return m_pFill; }
  CControlUI* Point() const { return m_pPoint; }

 protected:
  toolkit::LayoutResult Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items) override;

 private:
  CControlUI* m_pFill = nullptr;
  CControlUI* m_pPoint = nullptr;
};

// Index 0: never shown.
class ZPage1 : public CContainerUI {
 public:
  ZPage1();
};

// The settings: install folder, options, the agreement.
class ZPage2 : public CContainerUI, public INotifyUI {
 public:
  ZPage2(ZMainFrame& frame, const std::string& defaultRoot);
  ~ZPage2() override;
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

  std::string GetInstallPath() const;
  void OnBrowse();
  void ShowLicenseAgreement();
  void ToggleCustomOptions();
  void OnAgreeChanged();

 private:
  ZMainFrame& m_frame;
};

// The progress: the animation over the bar and the percentage.
class ZPage3 : public CContainerUI {
 public:
  ZPage3();
  void DoInit() override;
  // count 0 changes nothing.
  void SetProgress(std::int64_t index, std::int64_t count);

  ZImageView* View() const { return m_pView; }
  ZInstallProgressUI* Progress() const { return m_pProgress; }

 private:
  ZImageView* m_pView = nullptr;
  ZInstallProgressUI* m_pProgress = nullptr;
  CLabelUI* m_pPercent = nullptr;
};

// The finish: the brand and "完成安装". An entry that could not be made
// fails the install, so the finish has nothing to name.
class ZPage4 : public CContainerUI {
 public:
  ZPage4();
};

// The wizard's own box for what went wrong: the text in the middle and a
// green "确定" that ends it with 1; modal to the wizard, its pictures from
// the wizard's skin.
class ZNoticeBox : public update::ZBaseDialog {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;

  std::string GetWindowClassName() const override { return "ZInstallNoticeBox"; }
  // The owner destroys the object.
  void OnFinalMessage(HWND hWnd) override;
  void InitPaintManager() override;
  CControlUI* BuildUI() override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;

  // Shows text (with the warning or the error mark) over owner until "确定".
  UINT Show(HWND owner, const std::string& text, bool error);
  std::string Text() const { return m_pText ? m_pText->GetText() : std::string(); }

 private:
  CRichEditUI* m_pText = nullptr;
  CControlUI* m_pMark = nullptr;
};

// What the window sets for the worker.
struct InstallChoice {
  std::string folder;
  std::int32_t desktopShortcut = 0;
  std::int32_t quickLaunch = 0;
  std::int32_t autoRun = 0;
};

class ZMainFrame : public update::ZBaseDialog {
 public:
  static constexpr UINT kMsgProgress = 2034;
  static constexpr UINT kMsgDone = 2035;
  static constexpr UINT kMsgReserved = 2036;
  static constexpr int kWidth = 560;
  static constexpr int kSettingsHeight = 400;
  static constexpr int kCustomHeight = 540;
  static constexpr int kInstallingHeight = 460;
  static constexpr int kFinishedHeight = 350;

  // What the window asks of the rest of the installer; tests give their own.
  struct Hooks {
    // The edit's first text.
    std::function<std::string()> defaultRoot;
    // The edit's text made an install folder; nullopt when unusable.
    std::function<std::optional<std::string>(std::string_view text)> folderFromEdit;
    // Empty when the folder can take the payload, else why not.
    std::function<std::string(const std::string& folder)> checkFolder;
    // Hands the choice to the worker; false when nothing was queued.
    std::function<bool(const InstallChoice&, HWND)> start;
    // After 2035: what failed.
    std::function<std::string()> lastFailure;
  };
  // The install_path functions and the process's worker.
  static Hooks DefaultHooks();
  // The install_path functions alone (the folder rules) with the payload
  // size given; no worker.
  static Hooks PathHooks(std::uint64_t payloadBytes);

  explicit ZMainFrame(Hooks hooks = DefaultHooks());
  ~ZMainFrame() override;

  std::string GetWindowClassName() const override { return "ZMainFrame2"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  std::string GetResourceID() const override { return std::to_string(update::kSkinResourceId); }
  void InitPaintManager() override;
  CControlUI* BuildUI() override;
  LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void Notify(TNotifyUI& msg) override;

  void OnInstallNow();
  void OnInstallMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  void AttachWindowShadow();
  // Same left, top and width; the shadow picture that fits the height.
  void SetHeight(int height, const std::string& shadowImage);

  // "%s安装程序" with the brand name.
  static std::string Title();

  // ---- what tests look at ----
  Quartzlib::CShadowWindow& Shadow() { return m_Shadow; }
  const std::string& ShadowImage() const { return m_sShadowImage; }
  // The box up now (a bad folder, a failed install), else null.
  ZNoticeBox* NoticeBox() const { return m_pNoticeBox; }
  const Hooks& GetHooks() const { return m_hooks; }

 private:
  void ShowNotice(const std::string& text, bool error);

  Hooks m_hooks;
  Quartzlib::CShadowWindow m_Shadow;
  std::string m_sShadowImage;
  ZNoticeBox* m_pNoticeBox = nullptr;
  bool m_bStarted = false;
  bool m_bDone = false;
};

}  // namespace install
