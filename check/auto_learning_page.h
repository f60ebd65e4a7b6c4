// ZAutonomousLearningPage: the teacher's self-study homework: the books of
// the teacher's classes as a paged shelf, the classes of the chosen book as
// tabs, and the book's catalogue as a tree whose rows collect a chapter's
// submissions and open its results (ZTabAutoLearningPage, which replaces
// the book view until the teacher goes back).
//
// A shelf page is request 3235 on one worker, a catalogue 3236 on another.
// A request carries what it loads and its load number; the worker reads
// nothing of the page and hands its result to the UI thread, where only the
// newest load of its kind is shown. A load asked for while another runs
// waits for it. The catalogue's new works are asked for when it is shown,
// on the UI thread, so the query's id is known before its answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "check/resource_image_view.h"
#include "platform/toolkit/ui.h"
#include "platform/win/thread_handover.h"
#include "service/book_records.h"
#include "shell/msg_store.h"
#include "shell/req_pack_queue.h"
#include "userdata/new_work_query_agent.h"

class CAutoLearningElement;
class CBlankPageDisplay;
class CTreeNodeUI;
class CTreeViewUI;
class ZLoadingPage;
class ZPaginationCtrlUI;
class ZTabAutoLearningPage;
struct RecvDetail;

using BookChapterRecord = CatalogueNode;

class ZAutonomousLearningPage : public CContainerUI,
                                public INotifyUI,
                                public IMessageFilterUI,
                                public CPackHandle,
                                public ZMsgObj {
 public:
  static constexpr char kPageTab[] = "CTabLayoutUI_AutoLearningPage_页面卡";
  static constexpr char kBookView[] = "ZVerticalBox_AutoLearningPage_自主学习书本视图页";
  static constexpr char kBookPanel[] = "CContainerUI_书本视图页面显示书本和书本目录的面板";
  static constexpr char kPager[] = "ZPaginationCtrlUI_ZAutonomousLearningPage_书本页切换标签栏";
  static constexpr char kClassBar[] = "ZHorizontalBox_ZAutonomousLearningPage_班级切换标签栏";
  static constexpr char kMoreClasses[] = "COptionUI_ZAutonomousLearningPage_更多班级";
  static constexpr char kMoreBar[] = "ZHorizontalBox_ZAutonomousLearningPage_更多标签栏";
  static constexpr char kClassOptionPrefix[] = "COptionUI_ZAutonomousLearningPage_ClassID=";
  static constexpr char kClassGroup[] = "group_option_autolearningpage_class";
  static constexpr char kLoadingPage[] = "ZLoadingPage_ZAutonomousLearningPage_等待加载页";
  static constexpr char kTabPage[] = "ZTabAutoLearningPage_AutoLearningPage_作业详情页";
  static constexpr char kBlankPage[] = "CBlankPageDisplay_ZAutonomousLearningPage_空白页";
  static constexpr char kLoadFailedLabel[] = "ui_ctrl_label_autolearning_loadfailed";
  static constexpr char kBooksFailedText[] = "自主学习书本加载失败，请检查网络后重试";
  static constexpr char kCatalogueFailedText[] = "书本目录加载失败，请检查网络后重试";
  static constexpr char kLeftColumn[] = "ui_ctrl_vbox_jobfolderpage_leftjobtype";
  static constexpr std::int32_t kReqBookPage = 3235;
  static constexpr std::int32_t kReqCatalogue = 3236;
  static constexpr std::int32_t kBooksPerPage = 4;
  static constexpr std::size_t kClassTabs = 5;

  ZAutonomousLearningPage();
  ~ZAutonomousLearningPage() override;
  std::string GetClass() const override { return "ZAutonomousLearningPage"; }
  void DoInit() override;

  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnPackFinish(CReqPack* pack) override;
  int OnBroadcastMsg(sMsgInfo* msg) override;

  // Page 1 of the shelf, unless it is being loaded already.
  void LoadFirstBookPage();
  void LoadBookPage(int page);
  void ShowBookClasses(const std::string& classIdsText);

  CAutoLearningElement* FindRow(const std::string& key) const;
  const BookChapterRecord* FindChapter(const std::string& chapterId) const;

  CResourceImageView* GetShelf() const { return m_pShelf; }
  CTreeViewUI* GetTree() const { return m_pTree; }
  CTabLayoutUI* GetPageTab() const { return m_pPageTab; }
  ZPaginationCtrlUI* GetPager() const { return m_pPager; }
  ZLoadingPage* GetLoadingPage() const { return m_pLoading; }
  ZTabAutoLearningPage* GetTabPage() const { return m_pTabPage; }
  CLabelUI* GetLoadFailedLabel() const { return m_pLoadFailed; }
  CLabelUI* GetCatalogueFailedLabel() const { return m_pCatalogueFailed; }
  const std::vector<SelfStudyBook>& GetBooks() const { return m_books; }
  // A shelf page asked for and not answered yet.
  bool IsLoadingBooks() const { return m_booksInFlight.load() > 0; }
  const std::vector<BookChapterRecord>& GetCatalogue() const { return m_catalogue; }
  // The class's catalogue as a tree, each chapter's row with its stored
  // results read; a failed load that left nothing says so.
  void ShowCatalogue(std::vector<BookChapterRecord> catalogue, std::int64_t queryId, bool failed);
  std::int32_t GetProductId() const { return m_nProductId; }
  std::int32_t GetClassId() const { return m_nClassId; }
  std::int64_t GetQueryId() const { return m_nQueryId; }
  // Tests only: the catalogue's worker refuses to start.
  void SetRefuseWorkerForTesting(bool refuse) { m_bRefuseWorker = refuse; }

 private:
  struct LoadedBooks {
    std::int32_t load = 0;
    std::int32_t page = 0;
    std::int32_t pageCount = 0;
    std::vector<SelfStudyBook> books;
    bool failed = false;
  };
  struct LoadedCatalogue {
    std::int32_t load = 0;
    std::int32_t productId = 0;
    std::int32_t classId = 0;
    std::vector<BookChapterRecord> catalogue;
    // The class's last collection, from which the new works are counted.
    std::string lastDate;
    bool failed = false;
  };

  void BuildUI();
  CControlUI* BuildBookView();
  CControlUI* BuildShelfArea();
  CControlUI* BuildClassArea();
  void LoadBooks(LoadedBooks& loaded) const;
  void LoadCatalogue(LoadedCatalogue& loaded) const;
  void OnBooksLoaded(LoadedBooks loaded);
  void OnCatalogueLoaded(LoadedCatalogue loaded);
  void OnBookSelected(std::int32_t productId, LPARAM textId);
  void BuildClassTabs(const std::vector<std::pair<std::int32_t, std::string>>& classes);
  COptionUI* NewClassOption(std::int32_t classId, const std::string& name);
  void OnClassSelected(COptionUI& option);
  void LoadCatalogueOfClass();
  void FillNode(CTreeNodeUI* node, const BookChapterRecord& chapter);
  const NewWorkCountEntry* FindNewWork(const std::string& chapterId) const;
  void OnReceiveChapter(const std::string& chapterId);
  void OnReceiveAgain(CControlUI& button);
  void OnStopReceive(CControlUI& button);
  void OnViewChapter(const std::string& chapterId);
  CAutoLearningElement* RecvRow(WPARAM taskId, RecvDetail& task) const;
  void OnReceiveProgress(WPARAM taskId, LPARAM percent);
  void OnReceiveFinished(WPARAM taskId, LPARAM counts);
  void OnReceiveFailed(WPARAM taskId);
  void FitLoadingPage();
  void ShowCatalogueFailed(bool failed);
  HWND MainWindow() const;
  CControlUI* FindInWindow(const char* name) const;

  std::string m_sResourcePath;
  CTabLayoutUI* m_pPageTab = nullptr;
  CResourceImageView* m_pShelf = nullptr;
  ZPaginationCtrlUI* m_pPager = nullptr;
  CContainerUI* m_pClassBar = nullptr;
  CContainerUI* m_pMoreBar = nullptr;
  COptionUI* m_pMoreClasses = nullptr;
  CTreeViewUI* m_pTree = nullptr;
  ZLoadingPage* m_pLoading = nullptr;
  ZTabAutoLearningPage* m_pTabPage = nullptr;
  CBlankPageDisplay* m_pBlank = nullptr;
  CLabelUI* m_pLoadFailed = nullptr;
  CLabelUI* m_pCatalogueFailed = nullptr;
  CReqPackQueue m_bookQueue;
  CReqPackQueue m_catalogueQueue;
  std::vector<SelfStudyBook> m_books;
  std::vector<BookChapterRecord> m_catalogue;
  std::vector<NewWorkCountEntry> m_newWork;
  std::int32_t m_nProductId = 0;
  std::int32_t m_nClassId = 0;
  std::int64_t m_nQueryId = 0;
  // The newest load of each kind and its page: only its result is shown.
  std::int32_t m_nNewestBookLoad = 0;
  std::int32_t m_nNewestBookPage = 0;
  std::int32_t m_nNewestCatalogueLoad = 0;
  // Loads posted whose handler has not ended; a worker is stopped only when
  // none is left, so the UI thread never waits on a service call.
  std::atomic<int> m_booksInFlight{0};
  std::atomic<int> m_cataloguesInFlight{0};
  bool m_bRegistered = false;
  bool m_bRefuseWorker = false;
  win::ThreadHandover m_handover;
};
