// ForthTaskPage: page 4 of the assignment wizard: the work's name, targets,
// content, deadline and message, and the publish request.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "service/book_records.h"
#include "ui/calendar_dates.h"
#include "ui/z_layout_helpers.h"

class CCalendarUI;
class ZComboUI;

class ForthTaskPage : public ZVerticalBox, public INotifyUI, public IMessageFilterUI {
 public:
  static constexpr char kWorkNameEdit[] = "forth_workname_edit";
  static constexpr char kTargetsLabel[] = "forth_targets_label";
  static constexpr char kContentList[] = "forth_content_list";
  static constexpr char kDateControl[] = "toDateCtl";
  static constexpr char kHourCombo[] = "forth_hour_combo";
  static constexpr char kMinuteCombo[] = "forth_minute_combo";
  static constexpr char kMessageEdit[] = "forth_message_edit";
  static constexpr char kSelectButton[] = "forth_ui_bookcontent_selectbtn";
  static constexpr char kReadingTypeCombo[] = "forth_selecttype_combo";
  static constexpr char kTimesCombo[] = "forth_selecttime_combo";
  static constexpr char kPrevButton[] = "forthPrevBtn";
  static constexpr char kPublishButton[] = "forthpublishBtn";

  ForthTaskPage();
  ~ForthTaskPage() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // Refills the page from the selection (every forward entry from page 3);
  // whatever the teacher typed before is replaced.
  void Refresh();
  // Builds and sends the publish request; false with the message to show.
  bool BuildPublishJson(std::string& message);

  // The date control gets now plus one day; the combos its hour and minute.
  void SetDefaultDeadline();
  // The deadline the controls show, in seconds since 1970 (32 bits).
  std::int32_t GetCompleteDate() const;
  // Stores the rows' reading settings on the chosen resources.
  void ApplyReadingSettings();

  // The resource whose chooser the teacher opened last on this page.
  const std::optional<BookResourceRecord>& GetLastOpenedResource() const { return m_lastOpened; }
  const std::array<CLabelUI*, 3>& GetSummaryLabels() const { return m_summaries; }

 private:
  // One content row; its controls live until the next BuildContentList.
  struct ContentRow {
    BookResourceRecord resource;  // identity of the chosen resource shown
    COptionUI* nameOption = nullptr;
    ZComboUI* readingTypeCombo = nullptr;  // follow-reading rows only
    ZComboUI* timesCombo = nullptr;
  };

  void BuildLayout();
  CContainerUI* FormRow(CContainerUI* form, const char* caption, int height);
  ZComboUI* NewTimeCombo(const char* name, const char* format, int count, int selected);
  void BuildContentList();
  void AddContentRow(std::size_t index, const BookResourceRecord& resource);
  void OnSelectButton(CControlUI* button);
  HWND PageWindow() const;

  std::string m_sSkinFolder;
  std::array<CLabelUI*, 3> m_summaries{};
  CEditUI* m_pWorkNameEdit = nullptr;
  CLabelUI* m_pTargetsLabel = nullptr;
  ZVerticalBox* m_pContentList = nullptr;
  CCalendarUI* m_pDateCtl = nullptr;
  ZComboUI* m_pHourCombo = nullptr;
  ZComboUI* m_pMinuteCombo = nullptr;
  CRichEditUI* m_pMessageEdit = nullptr;
  std::vector<ContentRow> m_rows;
  std::optional<BookResourceRecord> m_lastOpened;
  CPaintManagerUI* m_pRegisteredManager = nullptr;
};
