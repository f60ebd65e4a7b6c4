// ZTaskClassGradeListView: the class grid of the target choice page, one
// cell (ZTaskClassGradeElement) per class the teacher can assign to.
//
// The grid is virtual: only the cells in view exist, and every scroll makes
// them anew. So the chosen classes live here, by class id, not in the
// cells: a cell starts selected when its class is chosen, selecting or
// unselecting a cell changes the choice, and the summary and the collected
// targets are read from the choice in the grid's list order. A class
// scrolled out of view stays chosen.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "assign/homework_selection.h"
#include "platform/toolkit/label.h"
#include "ui/z_flow_view.h"

class ZTaskClassGradeListView : public ZFlowView, public ZFlowViewDataSource, public INotifyUI {
 public:
  static constexpr const char* kOptionName = "taskclass_grademember_optelement";
  static constexpr int kCellWidth = 190;
  static constexpr int kCellHeight = 40;

  ZTaskClassGradeListView();
  ~ZTaskClassGradeListView() override;

  // The page's summary label (not owned); null leaves no label to write.
  void SetSummaryLabel(CLabelUI* label) { m_pSummary = label; }

  // A new list of classes; nothing is chosen afterwards. Cells are made
  // again at the next layout (ReloadData).
  void SetClasses(std::vector<TargetEntry> classes);
  const std::vector<TargetEntry>& GetClasses() const { return m_classes; }

  bool IsChosen(const std::string& classId) const { return m_chosen.count(classId) != 0; }
  // The chosen classes in list order.
  std::vector<TargetEntry> GetChosenClasses() const;
  // Each chosen class's name followed by ";", except the list's last class.
  std::string BuildSummary() const;

  int NumberOfCells() override;
  SIZE CellSize() override;
  CControlUI* CellAt(int index) override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

 private:
  std::string m_sSkinFolder;  // the toolkit's resource path when built
  std::vector<TargetEntry> m_classes;
  std::unordered_set<std::string> m_chosen;  // class ids
  CLabelUI* m_pSummary = nullptr;
  CPaintManagerUI* m_pRegisteredWith = nullptr;
};
