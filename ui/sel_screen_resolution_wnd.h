// CSelScreenResolutionWnd: the small modal window titled "分辨率设置" that
// lists the screen resolutions the settings record kept at sign-in (1024 x
// 768 up to 1920 x 1080) and switches the screen to the one clicked, at
// once. "应用" and Alt+F4 close with 1 and keep the resolution in force;
// cancel and the close button switch back to the resolution the screen had
// when the list was filled and close with 2.
//
// The caller sets m_nCurWidth and m_nCurHeight to the screen's size before
// creating the window and reads them after the modal loop: they hold the
// resolution applied last. They change only when the screen did.
//
// The switch goes through a desktop::DisplayModeSetter, the system's XRandR
// one unless another is given; the modes come from the source the caller
// gives (the marking page hands over the settings record's).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/display_mode_setter.h"
#include "platform/toolkit/list.h"
#include "records/display_mode_groups.h"
#include "ui/base_dialog.h"

// One row of the chooser: its text and the mode's index as tag.
struct ResolutionRow {
  std::string text;
  int index = 0;
  bool operator==(const ResolutionRow&) const = default;
};

struct ResolutionRows {
  std::vector<ResolutionRow> rows;
  int selected = -1;     // the row of the current size, -1 when none
  int startIndex = -1;   // that row's mode index, -1 when none
};

// Rows in the list's order (groups, then their modes), "%ld * %ld" each;
// the row whose size is width x height is the selected one.
ResolutionRows MakeResolutionRows(const std::vector<DisplayModeGroup>& groups, int width, int height);

// The mode of that index, or null.
const DisplayModeEntry* FindDisplayMode(const std::vector<DisplayModeGroup>& groups, int index);

// A row of the list: one centred label in a horizontal box, 50 high.
class ZResolutionItem : public CListContainerElementUI {
 public:
  static constexpr char kName[] = "listcell_resolution_item";
  ZResolutionItem(const std::string& text, int index);
  CLabelUI* GetLabel() const { return m_pLabel; }

 private:
  CLabelUI* m_pLabel = nullptr;
};

class CSelScreenResolutionWnd : public ZBaseDialog {
 public:
  static constexpr char kListName[] = "ui_ctrl_list_SelResolutionWnd_list";
  static constexpr char kApplyName[] = "ui_ctrl_btn_SelResolutionWnd_confirm";
  static constexpr char kCancelName[] = "ui_ctrl_btn_SelResolutionWnd_Cnacel";

  using ModeSource = std::function<std::vector<DisplayModeGroup>()>;

  // Null setter: the system's; empty source: no modes to offer.
  explicit CSelScreenResolutionWnd(desktop::DisplayModeSetter* setter = nullptr, ModeSource modes = {});
  ~CSelScreenResolutionWnd() override;

  std::string GetWindowClassName() const override { return "CSelScreenResolutionWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;

  // Switches the screen to the mode of that index (nothing for a negative
  // index or one no mode has); the current size follows when it worked.
  void ApplyResolution(int index);

  CListUI* GetList() const { return m_pList; }
  int GetStartIndex() const { return m_nStartIndex; }

  int m_nCurWidth = 0;
  int m_nCurHeight = 0;

 private:
  std::vector<DisplayModeGroup> CopyModes() const;

  desktop::DisplayModeSetter& m_setter;
  ModeSource m_modes;
  std::string m_sResourcePath;
  CListUI* m_pList = nullptr;
  int m_nStartIndex = -1;
};
