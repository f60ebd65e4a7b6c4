// Pieces the results pages share: the header's labels, sort buttons and
// bar buttons, the sort menus, and the cells of a student's line that look
// and behave alike on every results page (check box, date over time, the
// upload state).
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/ui.h"

// A 40 px high centred header title; name may be null.
CLabelUI* NewResultHeaderLabel(const char* name, const char* text, int width);
// A header's sort button: its text with the arrow drawn at dest.
CButtonUI* NewResultSortButton(const char* name, const char* text, int width, const char* dest);
void SetResultSortArrows(CButtonUI* button, const char* dest);
// A summary bar's button on the system button picture.
CButtonUI* NewResultBarButton(const char* name, const char* text, int width);

// The list of lines without its own header: alternating line pictures,
// no selected background, the program's 15 px scroll bar.
CListUI* NewResultList(const std::string& resourcePath);

// A sort menu of two items, the chosen one (0 or 1, else none) in green,
// popped up through the checking pages' openers at the clicked point of
// manager's window moved left by `left` and 18 down; its choice comes back
// to owner as 0xB08 with menuId.
struct ResultSortMenu {
  UINT menuId = 0;
  int width = 0;
  const char* first = "";
  const char* second = "";
  int left = 0;
};
void PopupResultSortMenu(const ResultSortMenu& choices, int chosen, CPaintManagerUI* manager, HWND owner, POINT at);

// A line's 24 x 24 check box in its 40 px column; disabledImage adds the
// picture of a box that cannot be ticked.
CContainerUI* NewRowCheckCell(CCheckBoxUI*& check, bool disabledImage);
// The date over the time, each 18 px high: date "-", time "".
CContainerUI* NewRowTimeCell(int width, CLabelUI*& date, CLabelUI*& time);
// 0: date "-" and no time; otherwise the local date and "hh:mm".
void ShowRowSubmitTime(CLabelUI* date, CLabelUI* time, std::int32_t seconds);

// The controls an upload state changes on a line.
struct RowUploadControls {
  CContainerUI* stateCell = nullptr;  // the state text with the cancel button
  CLabelUI* stateLabel = nullptr;
  CButtonUI* stopButton = nullptr;
  CContainerUI* buttonCell = nullptr;  // the line's operations
  CButtonUI* uploadButton = nullptr;
  CButtonUI* viewButton = nullptr;
};
// The state cell (186 px, hidden): "上传失败" in red and the cancel button.
CContainerUI* NewRowUploadStateCell(const char* stopName, CLabelUI*& label, CButtonUI*& stop);
// 0 none, 1 waiting, 2 uploading, 3 uploaded, 4 failed; others change nothing.
void ShowRowUploadState(const RowUploadControls& row, std::int32_t state);
// The page queued the upload: "等待中..." with the cancel shown.
void ShowRowQueued(const RowUploadControls& row);

// Whether the control is the container or inside it: a page sees every
// notification of the window and acts only on its own controls.
bool IsWithin(const CControlUI* control, const CControlUI* container);
