// BookChapterTreeNode: a node of the chapter tree on page 3 of the
// assignment wizard. It keeps the tree's look of its own: the pressed node
// turns white and green, its enabled siblings go back to grey, and the hot
// background follows the mouse without taking a selected node's away.
#pragma once

#include <string>

#include "platform/toolkit/tree_view.h"

class BookChapterTreeNode : public CTreeNodeUI {
 public:
  static constexpr DWORD kSelectedTextColor = 0xFF19B200;
  static constexpr DWORD kSelectedHotTextColor = 0xFF000000;
  static constexpr DWORD kNormalTextColor = 0xFF333333;
  static constexpr DWORD kNormalBkColor = 0xFFF6F6F6;
  static constexpr DWORD kPressedBkColor = 0xFFFFFFFF;
  static constexpr DWORD kHotBkColor = 0xFFEFEFEF;
  static constexpr int kWidth = 190;
  static constexpr int kHeight = 40;

  // A node named `text` in the tree's look (font 3, one line, centred
  // vertically, end ellipsis, the text as tooltip).
  explicit BookChapterTreeNode(const std::string& text);

  std::string GetClass() const override;  // "BookChapterTreeNode"

  void DoEvent(TEventUI& event) override;

 private:
  // The rows of the tree this node sits in, or null outside a tree.
  CContainerUI* SiblingRows() const;
};
