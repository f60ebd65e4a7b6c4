// ThirdSelectBook: page 3 of the assignment wizard: grade, book, chapter
// and the chapter's resources with their reading settings and sections.
//
// Two halves in an inner tab: 0 the books of the service in use (grade
// filter, four cards a page, page bar), 1 the chosen book's catalogue tree
// and the resources of the chapter shown. The book list and the catalogue
// are fetched while the window waits (ui::RunBlocking); a chapter's
// resources are fetched on the page's own worker (request 3238), which gets
// copies of the book and chapter in its request and hands its list back
// with message 2061. Everything else runs on the UI thread.
//
// Sources: third_select_book.cpp (layout, notifications, books),
// third_select_book_resources.cpp (tree, loading, resource rows).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/tree_view.h"
#include "platform/toolkit/ui.h"
#include "service/book_records.h"
#include "shell/req_pack_queue.h"
#include "ui/page_control.h"
#include "ui/z_layout_helpers.h"

class ZLoadingPage;
class ZListCell;

class ThirdSelectBook : public ZVerticalBox,
                        public INotifyUI,
                        public IMessageFilterUI,
                        public IPageView,
                        public CPackHandle {
 public:
  static constexpr std::int32_t kReqChapterResources = 3238;
  static constexpr UINT kMsgResourcesLoaded = 2061;

  // Control names the page and its tests go by.
  static constexpr const char* kAllGradesOption = "booktypeallclass";
  static constexpr const char* kGradeOption = "thdbooktypeopt";
  static constexpr const char* kGradeGroup = "bookclasstype";
  static constexpr const char* kBookButton = "servicebook";
  static constexpr const char* kSwitchServiceButton = "CButtonUI_ThirdSelectBook_切换服务";
  static constexpr const char* kPrevButton = "thirdPrevBtn";
  static constexpr const char* kReturnButton = "thirdReturnBtn";
  static constexpr const char* kNextButton = "thirdNextBtn";
  static constexpr const char* kChapterNode = "bookchapternode";
  static constexpr const char* kTickOption = "moduleinfoopt";
  static constexpr const char* kSelectButton = "third_ui_bookcontent_selectbtn";
  static constexpr const char* kReadingTypeCombo = "third_selecttype_combo";
  static constexpr const char* kReadTimesCombo = "third_selecttime_combo";
  static constexpr const char* kLoadingPage = "ThirdSelectBook_BookContent_等待加载页面";
  static constexpr const char* kSwitchServiceNotify = "Notify_切换服务";
  static constexpr const char* kNoDataImage = "MainFrame/无数据.png";
  static constexpr int kRowHeight = 40;

  ThirdSelectBook();
  ~ThirdSelectBook() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnPageChanged(int page) override;
  // The worker's handler: request 3238 only.
  void OnPackFinish(CReqPack* pack) override;

  // The container leaves page 2 forwards with the targets' summary.
  void EnterFromTargets(const std::string& summary);
  // The inner tab: 0 the book list, 1 the chapter view.
  void ShowInnerTab(int index);

  // ---- the steps the notifications run (public for the container and tests)
  void BuildGradeFilter();
  // Page 1 of the service's books for a grade (0: every grade).
  void LoadServiceBooks(std::int32_t gradeFilter);
  void LoadServiceBooksPage(int page);
  void OnBookChosen(CControlUI* bookButton);
  void BuildChapterTree();
  void OnChapterClicked(CControlUI* node);
  void OnResourcesLoaded();
  void ShowChapterResources();
  void OnResourceToggled(COptionUI* option);
  // The reading type and times of every ticked follow-reading row go to
  // its chosen resource (before the wizard leaves the page forwards).
  void ApplyReadingSettings();

  // ---- state, for the container and tests
  int GetInnerTab() const;
  int GetPageCount() const { return m_nPageCount; }
  std::int32_t GetGradeFilter() const { return m_nGradeFilter; }
  const std::vector<ServiceProductRecord>& GetBooks() const { return m_books; }
  const std::vector<CatalogueNode>& GetCatalogue() const { return m_catalogue; }
  const std::vector<BookResourceRecord>& GetChapterResources() const { return m_chapterResources; }
  const std::vector<COptionUI*>& GetTickedOptions() const { return m_ticked; }
  const std::optional<BookResourceRecord>& GetLastSelectedResource() const { return m_lastSelect; }
  bool IsIdle() const { return m_bIdle; }
  CContainerUI* GetGradeBox() const { return m_pGradeBox; }
  CContainerUI* GetBookGrid() const { return m_pBookGrid; }
  ZPageControlUI* GetPageBar() const { return m_pPageBar; }
  CTreeViewUI* GetChapterTree() const { return m_pTree; }
  CTreeNodeUI* GetCurrentChapterNode() const { return m_pCurrentNode; }
  CLabelUI* GetCurrentChapterLabel() const { return m_pChapterLabel; }
  CContainerUI* GetResourceArea() const { return m_pResourceArea; }
  ZLoadingPage* GetWaitingPage() const { return m_pLoading; }
  CLabelUI* GetSummaryLabel() const { return m_pSummary; }

 private:
  // What the worker hands the UI thread with 2061.
  struct LoadedResources {
    std::string packageId;
    std::string chapterId;
    std::vector<BookResourceRecord> resources;
  };

  CControlUI* BuildBookList();
  CControlUI* BuildFilterRow();
  CControlUI* BuildChapterView();
  CControlUI* BuildChapterColumn();
  CControlUI* BuildResourceColumn();
  // Steps 1 to 3 of the book list for a page; false when the call failed.
  bool ShowBooksPage(int page, bool blankWhenEmpty, std::int32_t* pageCount);
  CControlUI* MakeBookCard(std::size_t index);
  // Posts 3238 for the chapter of the selection, with copies of its ids.
  void PostResourceLoad();
  void StartWaiting();
  void SelectAllGradesQuietly();
  void ShowNoData();
  ZListCell* MakeResourceRow(BookResourceRecord& resource);
  // The row's reading settings and select button, shown while it is ticked.
  void AddRowSettings(COptionUI* option);
  // The resource row a tick option sits in.
  static ZListCell* RowOf(CControlUI* option);

  std::string m_sSkin;
  CPaintManagerUI* m_pRegistered = nullptr;
  HWND m_hMainWnd = nullptr;

  CTabLayoutUI* m_pInnerTab = nullptr;
  CLabelUI* m_pSummary = nullptr;
  COptionUI* m_pAllGrades = nullptr;
  CContainerUI* m_pGradeBox = nullptr;
  CContainerUI* m_pBookGrid = nullptr;
  ZPageControlUI* m_pPageBar = nullptr;
  CTreeViewUI* m_pTree = nullptr;
  CLabelUI* m_pChapterLabel = nullptr;
  CContainerUI* m_pResourceArea = nullptr;
  ZLoadingPage* m_pLoading = nullptr;

  std::vector<ServiceProductRecord> m_books;
  int m_nPageCount = 0;
  std::int32_t m_nGradeFilter = 0;
  std::vector<CatalogueNode> m_catalogue;
  std::vector<BookResourceRecord> m_chapterResources;
  std::vector<COptionUI*> m_ticked;
  CTreeNodeUI* m_pCurrentNode = nullptr;
  // UI thread only: no load is in flight.
  bool m_bIdle = true;
  // Set while the page selects "全部" itself: no second book load.
  bool m_bQuietSelect = false;
  std::optional<BookResourceRecord> m_lastSelect;

  std::mutex m_handoverLock;
  std::optional<LoadedResources> m_handover;  // under m_handoverLock

  // Last: its worker stops before the members it uses go.
  CReqPackQueue m_queue;
};
