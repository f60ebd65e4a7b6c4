/*
 * Keeps a tree of nodes flattened into the rows of a list, each node a row with its descendants
 * right after it in depth-first order. Nodes link to parent and children through m_pParentNode and
 * m_aChildren, and to the list through m_pTreeView. A child added to a node already in a tree is
 * inserted after that node's last descendant, and removing a node removes its whole block of rows.
 */
#include "platform/toolkit/tree_view.h"

#include <algorithm>

#include "platform/toolkit/attribute_values.h"

namespace {

// The node's label: coloured by the node's state, clicks go to the node.
class CTreeNodeLabelUI : public CLabelUI {
 public:
  explicit CTreeNodeLabelUI(CTreeNodeUI* node) : m_pNode(node) {
    SetMouseEnabled(false);
    m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  }

 public:
  // As high as the node (a label alone would ask for a line).
  SIZE EstimateSize(SIZE) override { return m_cxyFixed; }

 protected:
  DWORD CurrentTextColor() const override {
    // Only an enabled label takes the node's colour; zero from the node means none is set, so the
    // label's own colour is used.
    if (IsEnabled())
      if (DWORD color = m_pNode->CurrentItemTextColor()) return color;
    return CLabelUI::CurrentTextColor();
  }

 private:
  CTreeNodeUI* m_pNode;
};

// The expander fills the node's height, so images placed with dest line
// up with the label.
class CTreeFolderButtonUI : public CCheckBoxUI {
 public:
  SIZE EstimateSize(SIZE) override { return m_cxyFixed; }
};

}  // namespace

// ---- CTreeNodeUI ------------------------------------------------------------

CTreeNodeUI::CTreeNodeUI(CTreeNodeUI* parent)
    : m_pParentNode(nullptr),
      m_pIndent(new CControlUI),
      m_pFolderButton(new CTreeFolderButtonUI),
      m_pItemButton(new CTreeNodeLabelUI(this)) {
  m_pFolderButton->SetFixedWidth(kFolderButtonWidth);
  m_pFolderButton->Selected(true);
  m_pFolderButton->OnNotify += MakeDelegate(this, &CTreeNodeUI::OnFolderNotify);
  // The three own controls sit at fixed slots 0 to 2, which kOwnControls skips when callers add
  // theirs.
  CListContainerElementUI::AddAt(m_pIndent, 0);
  CListContainerElementUI::AddAt(m_pFolderButton, 1);
  CListContainerElementUI::AddAt(m_pItemButton, 2);
  UpdateChrome();
  if (parent) parent->AddChildNode(this);
}

CTreeNodeUI::~CTreeNodeUI() {
  // In a tree the list deletes each node as its own row, so a node deletes its children only while
  // outside one; each child's destructor then deletes its own children.
  if (m_pTreeView) return;
  for (CTreeNodeUI* child : m_aChildren) {
    child->m_pParentNode = nullptr;
    delete child;
  }
}

std::string CTreeNodeUI::GetClass() const { return "TreeNodeUI"; }

void* CTreeNodeUI::GetInterface(const std::string& name) {
  return name == "TreeNode" ? this : CListContainerElementUI::GetInterface(name);
}

bool CTreeNodeUI::Add(CControlUI* control) {
  if (auto* node = control ? static_cast<CTreeNodeUI*>(control->GetInterface("TreeNode")) : nullptr)
    return AddChildNode(node);
  return CListContainerElementUI::Add(control);
}

bool CTreeNodeUI::AddAt(CControlUI* control, int index) {
  if (auto* node = control ? static_cast<CTreeNodeUI*>(control->GetInterface("TreeNode")) : nullptr)
    return AddChildNode(node);
  if (index < 0) return false;
  // Callers count from after the label: index 0 lands at slot 3.
  return CListContainerElementUI::AddAt(control, index + kOwnControls);
}

bool CTreeNodeUI::AddChildNode(CTreeNodeUI* node) {
  // Rejects null, itself, and any node that already has a parent or a tree, so a node is linked in
  // one place only.
  if (!node || node == this || node->m_pParentNode || node->m_pTreeView) return false;
  for (CTreeNodeUI* up = this; up; up = up->m_pParentNode)
    if (up == node) return false;  // a node cannot hold its own ancestor
  // Taken before linking, so the new subtree goes right after the existing one: if this node's
  // subtree ends at row 7, the new node becomes row 8.
  CTreeNodeUI* last = GetLastDescendant();
  node->m_pParentNode = this;
  m_aChildren.push_back(node);
  if (m_pTreeView) m_pTreeView->InsertSubtree(node, m_pTreeView->GetItemIndex(last) + 1);
  UpdateChrome();
  node->UpdateChrome();
  // Hides the new node at once when this node is collapsed or hidden.
  UpdateChildVisibility();
  return true;
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const {
  if (index < 0 || index >= GetCountChild()) return nullptr;
  return m_aChildren[index];
}

int CTreeNodeUI::GetTreeLevel() const {
  int level = 0;
  for (CTreeNodeUI* up = m_pParentNode; up; up = up->m_pParentNode) ++level;
  return level;
}

CTreeNodeUI* CTreeNodeUI::GetLastDescendant() {
  CTreeNodeUI* node = this;
  while (!node->m_aChildren.empty()) node = node->m_aChildren.back();
  return node;
}

void CTreeNodeUI::UpdateChrome() {
  // A leaf keeps its label where a folder's label is.
  m_pFolderButton->SetVisible(IsHasChild());
  // A leaf at level 2 gets 2 * 16 + 16 = 48 pixels; a folder at level 0 gets 0 and the spacer is
  // hidden.
  int indent = GetTreeLevel() * kIndentPerLevel + (IsHasChild() ? 0 : kFolderButtonWidth);
  m_pIndent->SetFixedWidth(indent);
  m_pIndent->SetVisible(indent > 0);  // a width of 0 would be a flexible space
  // Children's indentation depends on this node's level, so the refresh runs down the whole
  // subtree.
  for (CTreeNodeUI* child : m_aChildren) child->UpdateChrome();
}

void CTreeNodeUI::UpdateChildVisibility() {
  // Each child passes its own new visibility down, so one collapsed or hidden ancestor hides every
  // row beneath it.
  bool show = m_bExpanded && IsVisible();
  for (CTreeNodeUI* child : m_aChildren) {
    child->SetVisible(show);
    child->UpdateChildVisibility();
  }
}

void CTreeNodeUI::Expand(bool expand) {
  // The early return also ends the round trip if setting the folder button reports back through
  // OnFolderNotify.
  if (m_bExpanded == expand) return;
  m_bExpanded = expand;
  m_pFolderButton->Selected(expand);
  UpdateChildVisibility();
}

bool CTreeNodeUI::OnFolderNotify(void* param) {
  auto* msg = static_cast<TNotifyUI*>(param);
  if (msg->sType == UI_NOTIFY_SELECTCHANGED) Expand(m_pFolderButton->IsSelected());
  return true;
}

void CTreeNodeUI::SetItemText(const std::string& text) { m_pItemButton->SetText(text); }
std::string CTreeNodeUI::GetItemText() const { return m_pItemButton->GetText(); }
void CTreeNodeUI::SetItemTextColor(DWORD color) { m_dwItemTextColor = color; Invalidate(); }
void CTreeNodeUI::SetItemHotTextColor(DWORD color) { m_dwItemHotTextColor = color; Invalidate(); }
void CTreeNodeUI::SetSelItemTextColor(DWORD color) { m_dwSelItemTextColor = color; Invalidate(); }
void CTreeNodeUI::SetSelItemHotTextColor(DWORD color) { m_dwSelItemHotTextColor = color; Invalidate(); }

DWORD CTreeNodeUI::CurrentItemTextColor() const {
  bool hot = (m_uButtonState & UISTATE_HOT) != 0;
  // Zero means unset: a selected hot node without a selected-hot colour falls back to the selected
  // colour, then the hot one, then the plain one, which may be 0 too.
  if (m_bSelected && hot && m_dwSelItemHotTextColor) return m_dwSelItemHotTextColor;
  if (m_bSelected && m_dwSelItemTextColor) return m_dwSelItemTextColor;
  if (hot && m_dwItemHotTextColor) return m_dwItemHotTextColor;
  return m_dwItemTextColor;
}

void CTreeNodeUI::SetEnabled(bool enabled) {
  CListContainerElementUI::SetEnabled(enabled);
  m_pItemButton->SetEnabled(enabled);
}

void CTreeNodeUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  if (name == "itemtext") {
    SetItemText(value);
  } else if (name == "itemtextcolor") {
    if (auto c = ParseColor(value)) SetItemTextColor(*c);
  } else if (name == "itemhottextcolor") {
    if (auto c = ParseColor(value)) SetItemHotTextColor(*c);
  } else if (name == "selitemtextcolor") {
    if (auto c = ParseColor(value)) SetSelItemTextColor(*c);
  } else if (name == "selitemhottextcolor") {
    if (auto c = ParseColor(value)) SetSelItemHotTextColor(*c);
  } else if (name == "expand") {
    if (auto on = ParseBool(value)) Expand(*on);
  } else {
    CListContainerElementUI::SetAttribute(name, value);
  }
}

// ---- CTreeViewUI ------------------------------------------------------------

CTreeViewUI::CTreeViewUI() = default;

std::string CTreeViewUI::GetClass() const { return "TreeViewUI"; }

void* CTreeViewUI::GetInterface(const std::string& name) {
  return name == "TreeView" ? this : CListUI::GetInterface(name);
}

int CTreeViewUI::InsertSubtree(CTreeNodeUI* node, int index) {
  // If the list refuses the node, its children are left out and the index comes back unchanged.
  if (!CListUI::AddAt(node, index)) return index;
  node->m_pTreeView = this;
  int next = index + 1;
  // Depth-first: a node at 5 with two leaf children fills rows 5 to 7 and returns 8.
  for (CTreeNodeUI* child : node->m_aChildren) next = InsertSubtree(child, next);
  return next;
}

bool CTreeViewUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTreeViewUI::AddAt(CControlUI* control, int index) {
  auto* node = control ? static_cast<CTreeNodeUI*>(control->GetInterface("TreeNode")) : nullptr;
  if (!node) return CListUI::AddAt(control, index);
  // A child node joins through its parent; only top nodes come here.
  if (node->m_pParentNode || node->m_pTreeView || index < 0 || index > GetCount()) return false;
  InsertSubtree(node, index);
  node->UpdateChrome();
  node->UpdateChildVisibility();
  return true;
}

bool CTreeViewUI::Remove(CControlUI* control, bool doNotDestroy) {
  int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CTreeViewUI::RemoveAt(int index, bool doNotDestroy) {
  auto* node = static_cast<CTreeNodeUI*>(GetItemAt(index) ? GetItemAt(index)->GetInterface("TreeNode") : nullptr);
  if (!node) return CListUI::RemoveAt(index, doNotDestroy);
  // The subtree's rows follow the node: remove from the last one back.
  int last = GetItemIndex(node->GetLastDescendant());
  if (CTreeNodeUI* parent = node->m_pParentNode) {
    std::erase(parent->m_aChildren, node);
    node->m_pParentNode = nullptr;
    // The parent may have lost its last child and with it its folder button.
    parent->UpdateChrome();
  }
  // Going from the last row back keeps lower indices valid: a node at 3 with descendants at 4 and
  // 5 removes 5, 4, then 3.
  for (int i = last; i >= index; --i) {
    Detach(GetItemAt(i), doNotDestroy);
    CListUI::RemoveAt(i, doNotDestroy);
  }
  return true;
}

void CTreeViewUI::Detach(CControlUI* row, bool keepLinks) {
  auto* node = static_cast<CTreeNodeUI*>(row->GetInterface("TreeNode"));
  if (!node) return;
  node->m_pTreeView = nullptr;
  if (keepLinks) return;
  // With m_pTreeView now null, the destructor would otherwise delete children that the list also
  // deletes as rows.
  node->m_aChildren.clear();
  node->m_pParentNode = nullptr;
}

void CTreeViewUI::RemoveAll() {
  for (int i = 0; i < GetCount(); ++i) Detach(GetItemAt(i), false);
  CListUI::RemoveAll();
}

void CTreeViewUI::SetItemExpand(bool expand, CTreeNodeUI* node) {
  if (node) {
    node->Expand(expand);
    return;
  }
  // Nested nodes are rows of their own, so this loop reaches every level.
  for (int i = 0; i < GetCount(); ++i)
    if (auto* row = static_cast<CTreeNodeUI*>(GetItemAt(i)->GetInterface("TreeNode"))) row->Expand(expand);
}
