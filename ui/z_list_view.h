// ZListView: the program's sectioned list: a list header on top and under
// it a ZListBody that scrolls section headers and rows. The view is its own
// data source (ZListViewDataSource); subclasses (the class and student
// lists) answer the eight operations, the base answers with a demo list:
// one section of ten rows "Cell0".."Cell9", 30 pixels each, under the
// header "CellHeader". Only the controls of the visible band exist (see
// z_list_body.h).
//
// Use: construct, BuildLayout, add to a window; ReloadData whenever the
// data changed. The tree BuildLayout makes:
//   ZListView
//     CVerticalLayoutUI
//       CContainerUI (header, fixed height; hidden without a header view)
//         the header view  "ZListView_Header@<address>"
//       ZListBody          "ZListView_Body@<address>"
#pragma once

#include <string>

#include "platform/toolkit/container.h"
#include "ui/z_list_body.h"
#include "ui/z_list_cell.h"

class ZListView : public CContainerUI, public ZListViewDataSource {
 public:
  static constexpr const char* kHeaderNamePrefix = "ZListView_Header@";
  static constexpr const char* kBodyNamePrefix = "ZListView_Body@";
  static constexpr int kScrollBarWidth = 15;

  ZListView() = default;

  std::string GetClass() const override;  // "ZListView"
  void* GetInterface(const std::string& name) override;  // "IContainer", "ZListView"

  // Builds the tree once; later calls do nothing.
  void BuildLayout();
  bool IsBuilt() const { return m_bBuilt; }
  // Rebuilds the body's visible rows; nothing before BuildLayout.
  void ReloadData();
  // The standard scroll-bar look on the body's vertical bar, 15 wide.
  virtual void SkinScrollBar();

  // The body, found by its name (null before BuildLayout).
  ZListBody* GetBody();
  CContainerUI* GetHeaderContainer() const { return m_pHeader; }
  std::string HeaderName() const;
  std::string BodyName() const;

  bool AddAt(CControlUI* control, int index) override;  // refused
  void DoInit() override;

  // The data source, answered with the demo list.
  int NumberOfSections() override;
  int HeightForSectionHeader(int section) override;
  ZListCell* ViewForSectionHeader(int section) override;
  int NumberOfRowsInSection(int section) override;
  int HeightForRow(int section, int row) override;
  ZListCell* CellForRow(int section, int row) override;
  int HeightForListHeader() override;
  CControlUI* ViewForListHeader() override;

 private:
  CContainerUI* m_pHeader = nullptr;  // owned by the tree
  bool m_bBuilt = false;
};
