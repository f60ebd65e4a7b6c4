// CTreeViewUI: a list whose rows are tree nodes. Every node is a row of
// the list, children right after their parent; a collapsed node hides its
// descendants (they take no space). CTreeNodeUI is a list container row
// holding, left to right, the indentation, a folder button (shown while
// the node has children; checked = expanded), the item label, and what the
// caller adds.
//
// Nodes may be built before they join a tree: children added to a node
// outside a tree come with it when the node is added.
#pragma once

#include <vector>

#include "platform/toolkit/button.h"
#include "platform/toolkit/list.h"

class CTreeViewUI;

class CTreeNodeUI : public CListContainerElementUI {
 public:
  static constexpr int kIndentPerLevel = 16;
  static constexpr int kFolderButtonWidth = 16;

  explicit CTreeNodeUI(CTreeNodeUI* parent = nullptr);
  // Outside a tree a node owns its child nodes; in a tree the tree does.
  ~CTreeNodeUI() override;

  std::string GetClass() const override;  // "TreeNodeUI"
  void* GetInterface(const std::string& name) override;  // "TreeNode"

  // A node given to Add becomes a child node; other controls follow the label.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;  // index among the added controls

  // ---- the tree ----
  bool AddChildNode(CTreeNodeUI* node);
  int GetCountChild() const { return static_cast<int>(m_aChildren.size()); }
  CTreeNodeUI* GetChildNode(int index) const;
  bool IsHasChild() const { return !m_aChildren.empty(); }
  CTreeNodeUI* GetParentNode() const { return m_pParentNode; }
  CTreeViewUI* GetTreeView() const { return m_pTreeView; }
  int GetTreeLevel() const;  // 0 at the top
  // The last node of this node's subtree (itself without children).
  CTreeNodeUI* GetLastDescendant();

  bool IsExpanded() const { return m_bExpanded; }
  void Expand(bool expand = true);

  // ---- look ----
  void SetItemText(const std::string& text);
  std::string GetItemText() const;
  CLabelUI* GetItemButton() const { return m_pItemButton; }
  CCheckBoxUI* GetFolderButton() const { return m_pFolderButton; }
  void SetItemTextColor(DWORD color);
  DWORD GetItemTextColor() const { return m_dwItemTextColor; }
  void SetItemHotTextColor(DWORD color);
  DWORD GetItemHotTextColor() const { return m_dwItemHotTextColor; }
  void SetSelItemTextColor(DWORD color);
  DWORD GetSelItemTextColor() const { return m_dwSelItemTextColor; }
  void SetSelItemHotTextColor(DWORD color);
  DWORD GetSelItemHotTextColor() const { return m_dwSelItemHotTextColor; }
  // The label's colour for the node's state (0: the label's own).
  DWORD CurrentItemTextColor() const;

  void SetEnabled(bool enabled = true) override;
  // itemtext, itemtextcolor, itemhottextcolor, selitemtextcolor,
  // selitemhottextcolor, expand, and the row's.
  void SetAttribute(const std::string& name, const std::string& value) override;

 private:
  friend class CTreeViewUI;
  static constexpr int kOwnControls = 3;  // indentation, folder button, label

  void UpdateChrome();
  // Shows the children while this node shows and is expanded.
  void UpdateChildVisibility();
  bool OnFolderNotify(void* param);

  CTreeNodeUI* m_pParentNode;
  CTreeViewUI* m_pTreeView = nullptr;
  std::vector<CTreeNodeUI*> m_aChildren;
  bool m_bExpanded = true;
  CControlUI* m_pIndent;
  CCheckBoxUI* m_pFolderButton;
  CLabelUI* m_pItemButton;
  DWORD m_dwItemTextColor = 0;
  DWORD m_dwItemHotTextColor = 0;
  DWORD m_dwSelItemTextColor = 0;
  DWORD m_dwSelItemHotTextColor = 0;
};

class CTreeViewUI : public CListUI {
 public:
  CTreeViewUI();

  std::string GetClass() const override;  // "TreeViewUI"
  void* GetInterface(const std::string& name) override;  // "TreeView"

  // A node comes with its whole subtree.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  // A node goes with its whole subtree; kept (doNotDestroy), the node
  // still holds its child nodes.
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  // Expands or collapses one node, or every node when node is null.
  void SetItemExpand(bool expand, CTreeNodeUI* node = nullptr);

 private:
  friend class CTreeNodeUI;
  // Inserts the node and its subtree from index; returns the index after it.
  int InsertSubtree(CTreeNodeUI* node, int index);
  // The row leaves the tree: kept rows keep their children, rows that go
  // are deleted one by one and drop their links.
  static void Detach(CControlUI* row, bool keepLinks);
};
