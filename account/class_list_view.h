// ZClassListView: the class page's list of the teacher's classes, one row
// (ZClassCell, an option of the group "classgroup") per class of the class
// cache. The list is its own data source; it remembers the class selected
// last, and after a load (selected id 0) the first row is selected.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/ui.h"
#include "ui/z_list_view.h"

class ZClassCell : public ZListCell {
 public:
  static constexpr char kOptionName[] = "ui_option_classname";
  static constexpr int kRowHeight = 52;

  explicit ZClassCell(const std::string& skinPath);
  COptionUI* GetOption() const { return m_pOption; }

 private:
  COptionUI* m_pOption = nullptr;
};

class ZClassListView : public ZListView, public INotifyUI {
 public:
  ZClassListView();
  ~ZClassListView() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

  std::int32_t GetSelectedClassId() const { return m_nSelectedClassId; }
  void SetSelectedClassId(std::int32_t classId) { m_nSelectedClassId = classId; }

  int NumberOfSections() override { return 1; }
  int HeightForSectionHeader(int) override { return 0; }
  ZListCell* ViewForSectionHeader(int) override { return nullptr; }
  int NumberOfRowsInSection(int section) override;
  int HeightForRow(int, int) override { return ZClassCell::kRowHeight; }
  ZListCell* CellForRow(int section, int row) override;
  int HeightForListHeader() override { return 0; }
  CControlUI* ViewForListHeader() override { return nullptr; }

 private:
  std::int32_t m_nSelectedClassId = 0;
  std::string m_sSkinPath;
  bool m_bRegistered = false;
};
