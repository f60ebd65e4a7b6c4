// What the homework lists of the checking page do alike: the list box and
// its page bar, the worker of their loads, a kept folder's file address and
// its opening, the refusal while scores are uploaded, a row's collection,
// delete and copy reports, and the copy prompt that follows a copy to the
// USB disk. UI thread only, but for what says otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/win/types.h"
#include "shell/req_pack_queue.h"
#include "ui/blocking_call.h"

class CBlankPageDisplay;
class CControlUI;
class CLabelUI;
class CListUI;
class CSynchronousPromptWnd;
class CWorkStateRow;
class ZLoadingPage;
class ZPageControlUI;
struct RecvDetail;

// A list page's list box: the list (no header, the program's scroll bar, no
// item colours) and, in its place when there is nothing to show, the blank
// page with the reason a load failed below its picture (both hidden).
struct ListBoxParts {
  CControlUI* box = nullptr;
  CListUI* list = nullptr;
  CBlankPageDisplay* blank = nullptr;
  CLabelUI* loadFailed = nullptr;

  // The list, or the blank page, with the reason when the load failed.
  void ShowLoadState(bool empty, bool failed) const;
};
ListBoxParts BuildListBox(const std::string& resourcePath, const char* blankName, const char* loadFailedName,
                          const char* loadFailedText);

// The page bar shows from two pages on; a count equal to the shown one
// leaves the bar as it is.
void ShowPageCount(ZPageControlUI& bar, int& shownCount, int pageCount);

// While the waiting page shows, it covers the main window but for the left
// column and the title (320 and 140 px).
void FitLoadingPage(ZLoadingPage& loading, HWND main);

// A list's loads on a worker of its own that runs only while a load is
// posted and unanswered, so the UI thread never waits on a service call.
class ListLoadQueue {
 public:
  explicit ListLoadQueue(CPackHandle* owner) { m_queue.SetOwner(owner); }

  bool Start() { return m_queue.StartWorkThread(); }
  // Loads still waiting are of pages no longer wanted, never to be answered.
  void DropWaiting();
  // An equal load waits or runs.
  bool Has(const CReqPack& request) { return m_queue.IsReqPackExist(request); }
  // Counted as unanswered until its handler calls Handled.
  void Post(const CReqPack& request);
  // On the worker, once the handler has all it hands to the UI thread.
  void Handled() { --m_inFlight; }
  // With an answer: the worker goes when no load is left unanswered.
  void StopIfIdle();
  // Before the owner's members go (the handler uses them): what waits is
  // dropped, the load in progress ends first.
  void Stop();

 private:
  CReqPackQueue m_queue;
  std::atomic<int> m_inFlight{0};
};

// A row's reports of the user object's collection and delete jobs
// (messages 1127 to 1131), once the page has found its row.
void ShowReceiveProgress(CWorkStateRow& row, LPARAM percent);
// The attempted count above bit 16, the failed one in the low 16 bits.
void ShowReceiveFinished(CWorkStateRow& row, LPARAM counts);
// The failed row as a rebuild shows it: the reason and 重新接收.
void ShowReceiveFailed(CWorkStateRow& row, RecvDetail task);
void ShowDeleteProgress(CWorkStateRow& row, LPARAM percent);
void ShowDeleteFinished(CWorkStateRow& row);

// 取消 of a row's copy: the copy manager cancels the copy of that key or a
// toast over main says it could not.
void CancelRowCopy(HWND main, CWorkStateRow& row, const std::string& copyKey);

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
  // A copy's report: its row (when on the page) at that state and percent.
  void ShowTaskState(CWorkStateRow* row, std::int32_t state, std::int32_t percent);
  CSynchronousPromptWnd* Get() const { return m_pPrompt.get(); }

 private:
  std::unique_ptr<CSynchronousPromptWnd> m_pPrompt;
  std::optional<ui::WindowInputHold> m_mainInputHold;
};
