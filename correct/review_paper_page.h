// CReviewPaperPage: the answer-card review page, which fills the whole main
// frame while the teacher marks scanned cards. Until the marking pages are
// built it is the page's blank state and nothing more.
#pragma once

#include <string>

#include "ui/z_layout_helpers.h"

class CReviewPaperPage : public ZVerticalBox {
 public:
  CReviewPaperPage();
  // Loads the page for the record key.
  void LoadStudents(const std::string& recordKey);
  // Clears the page.
  void ResetPage();
};
