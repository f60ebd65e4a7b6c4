/*
 * Builds a chapter-tree node of fixed size and colours, with its text as the tooltip of both the
 * node and its label, and handles the mouse itself after the tree node's base handling. A press
 * marks this node's background as pressed and resets every enabled sibling of the same class to
 * grey. Hover sets the hot background, and leaving restores the normal one unless the node is
 * selected. A double-click sends "itemdbclick". A disabled node keeps its label in the disabled
 * colour.
 */
#include "assign/book_chapter_tree_node.h"

#include "platform/toolkit/paint_manager.h"

BookChapterTreeNode::BookChapterTreeNode(const std::string& text) {
  SetSelItemTextColor(kSelectedTextColor);
  SetSelItemHotTextColor(kSelectedHotTextColor);
  SetBkColor(kNormalBkColor);
  SetFixedWidth(kWidth);
  SetFixedHeight(kHeight);
  SetItemText(text);
  SetToolTip(text);
  CLabelUI* label = GetItemButton();
  label->SetFont(3);
  label->SetTextStyle(DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  label->SetTextColor(kNormalTextColor);
  label->SetToolTip(text);
}

std::string BookChapterTreeNode::GetClass() const { return "BookChapterTreeNode"; }

CContainerUI* BookChapterTreeNode::SiblingRows() const {
  // Null when the parent is missing or does not answer to the "Container" interface; a press then
  // recolours only this node.
  return GetParent() ? static_cast<CContainerUI*>(GetParent()->GetInterface("Container")) : nullptr;
}

void BookChapterTreeNode::DoEvent(TEventUI& event) {
  // With the mouse turned off, mouse events go to the owning tree, or to the plain container when
  // there is no owner, and none of the colouring below runs.
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    if (GetOwner())
      GetOwner()->DoEvent(event);
    else
      CContainerUI::DoEvent(event);
    return;
  }
  // The base handling runs first, so IsSelected below already reflects a press or click it has
  // handled.
  CTreeNodeUI::DoEvent(event);

  CLabelUI* label = GetItemButton();
  if (!IsEnabled()) {
    // A disabled node stays grey whatever the mouse does.
    if (event.Type == UIEVENT_MOUSEENTER || event.Type == UIEVENT_MOUSELEAVE) {
      label->SetTextColor(label->GetDisabledTextColor());
    }
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN: {
      label->SetTextColor(GetSelItemTextColor());
      CContainerUI* rows = SiblingRows();
      if (!rows) break;
      for (int i = 0; i < rows->GetCount(); ++i) {
        // Rows of other classes in the same container are skipped untouched.
        auto* node = dynamic_cast<BookChapterTreeNode*>(rows->GetItemAt(i));
        if (!node) continue;
        if (node == this) {
          node->SetBkColor(kPressedBkColor);
        } else if (node->IsEnabled()) {
          node->GetItemButton()->SetTextColor(kNormalTextColor);
          node->SetBkColor(kNormalBkColor);
        }
      }
      break;
    }
    case UIEVENT_MOUSEENTER:
      // A selected node that has a hot text colour keeps its background on hover; otherwise
      // hovering always shows the hot background.
      if (!(IsSelected() && GetSelItemHotTextColor() != 0)) SetBkColor(kHotBkColor);
      break;
    case UIEVENT_MOUSELEAVE:
      if (!IsSelected()) SetBkColor(kNormalBkColor);
      break;
    case UIEVENT_DBLCLICK:
      if (m_pManager) m_pManager->SendNotify(this, "itemdbclick");
      Invalidate();
      break;
    default:
      break;
  }
}
