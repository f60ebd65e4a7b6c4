/*
 * A placeholder page: the constructor adds the no-data blank state, and loading and resetting do
 * nothing.
 */
#include "correct/review_paper_page.h"

#include "ui/blank_page_display.h"

CReviewPaperPage::CReviewPaperPage() { AddNoDataBlankState(this); }

void CReviewPaperPage::LoadStudents(const std::string&) {}

void CReviewPaperPage::ResetPage() {}
