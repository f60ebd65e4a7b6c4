// What the homework lists of the checking page do alike: the list box, a
// kept folder's file address and its opening, the refusal while scores are uploaded, and
// the copy prompt that follows a copy to the USB disk. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/win/types.h"
#include "ui/blocking_call.h"

class CBlankPageDisplay;
class CControlUI;
class CLabelUI;
class CListUI;
class CSynchronousPromptWnd;

// A list page's list box: the list (no header, the program's scroll bar, no
// item colours) and, in its place when there is nothing to show, the blank
// page with the reason a load failed below its picture (both hidden).
struct ListBoxParts {
  CControlUI* box = nullptr;
  CListUI* list = nullptr;
  CBlankPageDisplay* blank = nullptr;
  CLabelUI* loadFailed = nullptr;
};
ListBoxParts BuildListBox(const std::string& resourcePath, const char* blankName, const char* loadFailedName,
                          const char* loadFailedText);

// The "file://" address of a folder, each name percent-encoded; empty when
// the folder is not there.
std::string FolderFileAddress(const std::string& folder);

// Opens the folder in the file manager; a toast over parent says why when
// the folder is gone or nothing could open it.
void OpenFolderOrTell(HWND parent, const std::string& folder);

// While the upload manager has requests, the warning box with the refusal
// over parent, and true.
bool RefuseWhileUploading(HWND parent, const char* refusal);

// The copy prompt of a list (form 2), made hidden with the first copy, shown
// by the first overall report; the main window's input is held from that
// report to 100 or the copy's end.
class ListCopyPrompt {
 public:
  static constexpr UINT kMsgPromptProgress = 2059;

  ListCopyPrompt();
  ~ListCopyPrompt();

  void Ensure(HWND main);
  void ShowProgress(HWND main, std::int32_t percent);
  // A copy that ended, well or not, leaves the main window usable.
  void OnTaskState(std::int32_t state);
  CSynchronousPromptWnd* Get() const { return m_pPrompt.get(); }

 private:
  std::unique_ptr<CSynchronousPromptWnd> m_pPrompt;
  std::optional<ui::WindowInputHold> m_mainInputHold;
};
