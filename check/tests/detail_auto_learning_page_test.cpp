// The self-study results page in the main frame's fixture (the stand-in
// service, the demo teacher signed in). The demo's every-kind chapter of
// the first class is collected as the self-study page collects it, and the
// page shows its works per module; follow-read works are kept in the user
// object under a chapter key of their own, with recordings played into
// GStreamer's fake sink. The correcting program's answers come as the
// program's own WM_COPYDATA texts and from the real program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Before the openers, whose header leaves POINT to its includer.
#include "platform/toolkit/ui.h"
#include "check/auto_learning_page.h"
#include "check/check_page_openers.h"
#include "check/correct_program_handoff.h"
#include "check/detail_auto_learning_page.h"
#include "check/detail_work_element.h"
#include "correct/correct_result_json.h"
#include "correct/work_package.h"
#include "platform/desktop/audio_player.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/tests/audio_test_files.h"
#include "store/work_records_db.h"
#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "platform/xls/tests/xls_read_back.h"
#include "service/work_info_record.h"
#include "shell/helpers_data_paths.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/auto_msg_box.h"
#include "ui/comments_wnd.h"
#include "ui/menu.h"
#include "ui/midi.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_progress.h"
#include "userdata/recv_detail.h"
#include "userdata/testing/main_frame_fixture.h"
#include "userdata/user_obj.h"

namespace {

// Class id used for the record key, the chapter collection, the class tabs and every follow-read
// work made here.
constexpr std::int32_t kClassId = 52011;
constexpr std::int32_t kBook = 3056;
// The chapter whose listening-speaking, video and online answers are handed in.
constexpr const char* kChapter = standin::demo::kEveryKindSelfStudyChapter;
constexpr char kClassName[] = "三年级(1)班";
// Message id under which the reply window records what the page sends back for an answer; the
// window ignores every other message.
constexpr UINT kGradewellScore = 0x2B2D;

using Page = ZDetailAutoLearningPage;

// Fixture over the main-frame test. CollectChapter must run before Resource or ShowModule, since
// it sets key_. Open must run before any Show call, since those use page_ and driver_. works_
// holds the works the page is expected to list for the module shown last.
class SelfStudyResults : public frame_testing::MainFrameTest {
 protected:
  // Every case starts from a fresh data home, an emptied work store and openers that record
  // instead of showing windows.
  void SetUp() override {
    // The sign-in opens the teacher's databases in this case's data home,
    // not in that of the case that first asked where the program works.
    ForgetWorkRootForTesting();
    MainFrameTest::SetUp();
    // Returns at once when the base setup failed fatally, so nothing below runs on a frame that
    // did not come up.
    if (HasFatalFailure()) return;
    // The user object outlives the case: none of the works an earlier case
    // collected, marked or uploaded.
    GetUserObj().WorkDetails().ClearDetails();
    CheckPageOpeners& open = GetCheckPageOpeners();
    // The page's context menus never open. The cases send menu choices straight to the window as
    // WM_MENU_ITEM_CHOSEN.
    open.menu = [](HWND, ZMenuUI&, POINT) {};
    // Stands in for the comments window. It records whom the comment is for, writes a fixed
    // comment and returns 1 as the window's answer. The batch-comment cases check both the
    // recorded names and the stored text.
    open.comments = [this](HWND, CommentsWnd& window) {
      commentTargets_.push_back(window.m_sTargetName);
      window.m_sComment = "读得很好";
      return 1u;
    };
  }

  // The reply window and the score-upload thread are stopped first. page_ is cleared before the
  // base teardown destroys the window that owns the page, and the openers are put back for the
  // next case.
  void TearDown() override {
    if (gradewellWindow_) win::DestroyWindow(gradewellWindow_);
    GetUserObj().UploadSocreSynchronizMgr().StopWorkThread();
    page_ = nullptr;
    ResetCheckPageOpeners();
    MainFrameTest::TearDown();
  }

  // The chapter collected as the self-study page collects it.
  void CollectChapter() {
    // The same key names the receive state polled below and the details Resource reads.
    key_ = MakeRecordKey(kClassId, kBook, kChapter);
    GetUserObj().StartRecvAutoLearning(kClassId, kBook, kChapter);
    // Pumps messages for up to 90 seconds until the receive state for key_ reads 1 and has reached
    // kStateEnded. The assertion is fatal, so callers check HasFatalFailure before going on.
    ASSERT_TRUE(win::PumpMessagesUntil(
        [&] {
          RecvDetail detail;
          return GetUserObj().GetRecvState(key_, detail) == 1 && detail.nState >= RecvDetail::kStateEnded;
        },
        90000));
  }

  // The page below what addAbove puts in its box.
  void OpenBelow(const std::function<void(CContainerUI*)>& addAbove) {
    // The old driver and window go first, so a page from an earlier Open is destroyed before page_
    // points at the new one.
    driver_.reset();
    window_.reset();
    OpenWithPage(
        [this, &addAbove] {
          auto* box = new ZVerticalBox;
          addAbove(box);
          // The box takes the page through Add. page_ is a non-owning pointer that stays valid as
          // long as the window.
          page_ = new Page;
          box->Add(page_);
          return box;
        },
        1);
  }

  static COptionUI* NewClassTab(std::int32_t classId, const std::string& name) {
    auto* tab = new COptionUI;
    // The name is the page's tab prefix followed by the id, for example the prefix then "52011".
    // The export cases show the table title taking the chosen tab's text.
    tab->SetName(std::string(Page::kClassTabPrefix) + std::to_string(classId));
    tab->SetText(name);
    tab->SetFixedHeight(20);
    return tab;
  }

  // The page alone, or beside the self-study page's tab of its class.
  void Open(bool withClassTab = false) {
    OpenBelow([withClassTab](CContainerUI* box) {
      // Without the tab the box holds only the page, and export asks for no file (see the export
      // case).
      if (withClassTab) box->Add(NewClassTab(kClassId, kClassName));
    });
  }

  // The page beside the self-study page's class bar: a tab a class, the
  // chosen-th one chosen.
  void OpenWithClassBar(const std::vector<std::pair<std::int32_t, std::string>>& classes, std::size_t chosen) {
    OpenBelow([&](CContainerUI* box) {
      for (std::size_t i = 0; i < classes.size(); ++i) {
        COptionUI* tab = NewClassTab(classes[i].first, classes[i].second);
        // Every tab shares the self-study page's group name, and the tab at index chosen is the
        // one selected.
        tab->SetGroup(ZAutonomousLearningPage::kClassGroup);
        tab->Selected(i == chosen);
        box->Add(tab);
      }
    });
  }

  // Exports through the page's button into a new table; its text cells.
  std::vector<std::string> ExportTexts() {
    // A new temporary folder on each call, so the table read back is always the one this export
    // wrote.
    const std::string path = testenv::MakeTempDir("export") + "/scores.xls";
    // The scripted dialog answers the page's first file request with path. Requests() shows how
    // many were asked.
    desktop::FileDialogScript script({desktop::FileDialogAnswer::Choose(path)});
    EXPECT_TRUE(Click(Page::kExportButton));
    std::vector<std::string> texts;
    // No request means the page exported nothing. An empty list is returned, and callers assert
    // that it is not empty.
    if (script.Requests().size() != 1u) return texts;
    // The reader returns JSON keyed by file path. Each cell is an array whose third entry is its
    // kind and fourth its value, and only text cells are kept.
    const Json::Value all = xls_test::ReadWithPython("cells", {path});
    for (const Json::Value& cell : all[path]["sheets"][0]["cells"])
      if (cell[2].asString() == "text") texts.push_back(cell[3].asString());
    return texts;
  }

  // The chapter's resource of the module, as the tab hands it over.
  WorkInfo4 Resource(std::int32_t moduleId) {
    std::vector<DoWorkRecord> all;
    GetUserObj().WorkDetails().CollectWorkDetails(key_, all);
    WorkInfo4 resource;
    resource.moduleId = moduleId;
    resource.workId = key_;
    resource.classId = kClassId;
    resource.resourceName = "资源" + std::to_string(moduleId);
    for (const DoWorkRecord& work : all)
      if (work.nModuleId == moduleId) {
        resource.versionId = work.strVersionId;
        works_.push_back(work);
      }
    std::erase_if(works_, [&](const DoWorkRecord& w) { return w.strVersionId != resource.versionId; });
    return resource;
  }

  WorkInfo4 ShowModule(std::int32_t moduleId) {
    // works_ is cleared first because Resource only appends.
    works_.clear();
    WorkInfo4 resource = Resource(moduleId);
    // At least two works, so the sort and select-all checks have rows to compare.
    EXPECT_GE(works_.size(), 2u) << moduleId;
    page_->ShowResource(resource);
    // Rendering gives the new rows screen positions that driver clicks need.
    driver_->Render();
    return resource;
  }

  // Follow-read works of a chapter of their own: the i-th scores i + 1.5,
  // was submitted at 1,700,000,000 + i * 3600 and has three recordings.
  WorkInfo4 ShowFollowRead(const std::vector<std::string>& recordings, const std::string& chapter = "30561-2-1") {
    WorkInfo4 resource;
    resource.moduleId = kModuleFollowRead;
    resource.workId = MakeRecordKey(kClassId, kBook, chapter);
    resource.versionId = "fr-1";
    resource.classId = kClassId;
    resource.resourceName = "Unit 1 跟读";
    std::vector<DoWorkRecord> works;
    for (std::size_t i = 0; i < 3; ++i) {
      DoWorkRecord work;
      // Ids for the default chapter are "frwork0" to "frwork2". Other chapters append the chapter,
      // for example "frwork030561-2-2", so they do not collide with works already merged into the
      // user object.
      work.strDoWorkId = "frwork" + std::to_string(i) + (chapter == "30561-2-1" ? "" : chapter);
      work.strWorkId = resource.workId;
      work.strVersionId = resource.versionId;
      work.nModuleId = kModuleFollowRead;
      work.nClassID = kClassId;
      work.nUserId = 900 + static_cast<std::int32_t>(i);
      work.strUserName = "学生" + std::to_string(i);
      // Scores 1.5, 2.5 and 3.5, so the default highest-first order puts "frwork2" on top.
      work.fActualScore = static_cast<float>(i) + 1.5f;
      work.nSubmitCount = static_cast<std::int32_t>(i) + 1;
      // Work 0 has no submit date; the row shows "-" and hides the time. The others get 1700003600
      // and 1700007200.
      work.nSubmitDate = i == 0 ? 0 : 1700000000 + static_cast<std::int32_t>(i) * 3600;
      FollowReadItem item;
      // Each recording becomes one word of a single item. The row's audio label counts them, as in
      // "0 / 3".
      for (const std::string& file : recordings) {
        FollowReadWord word;
        word.strAudioUrl = file;
        item.vtAnswersItem.push_back(word);
      }
      work.AnswersContentOfTongBuGenDu.vtItem = {item};
      works.push_back(work);
    }
    // Stored under the chapter key, so a later GetWorkDetails by workId and versionId finds them.
    GetUserObj().MergeWorkDetails(resource.workId, works);
    page_->ShowResource(resource);
    driver_->Render();
    return resource;
  }

  LRESULT SendCopyData(WPARAM code, const std::string& text) {
    // The text is sent as UTF-16LE with two zero bytes added as a wide terminator, and cbData
    // counts them. If conversion fails, only the terminator is sent.
    const std::string bytes = win::Utf8ToUtf16LeBytes(text).value_or("") + std::string(2, '\0');
    COPYDATASTRUCT block;
    block.cbData = static_cast<DWORD>(bytes.size());
    block.lpData = bytes.data();
    // The WPARAM carries the code the page checks. The result is the window's answer, and one case
    // takes 0 as delivered.
    return win::SendMessage(window_->GetHWND(), WM_COPYDATA, code, reinterpret_cast<LPARAM>(&block));
  }

  void OpenGradewellWindow() {
    // The window class is a fixed prefix plus the project name, with the title "批改作业". Replies
    // landing in replies_ show that the page found this window as the correcting program's.
    const std::string windowClass = "pelioVestraBrowser" + CProjectModuleController::GetInstance()->projectname;
    gradewellWindow_ = win::CreateMessageWindow({windowClass, "批改作业"}, [this](HWND, UINT msg, WPARAM w, LPARAM l) {
      // Only the reply message is recorded, as its WPARAM and LPARAM pair.
      if (msg == kGradewellScore) replies_.push_back({w, l});
      return LRESULT{0};
    });
    ASSERT_NE(gradewellWindow_, nullptr);
  }

  // Looks in the page's own list of works, not in the user object. The pointer lasts only until
  // the page's works change.
  const DoWorkRecord* PageWork(const std::string& id) const {
    for (const DoWorkRecord& work : page_->GetWorks())
      if (work.strDoWorkId == id) return &work;
    return nullptr;
  }

  std::string key_;
  Page* page_ = nullptr;
  // The expected works for the module shown last, filled by Resource.
  std::vector<DoWorkRecord> works_;
  std::vector<std::string> toasts_;
  // Declared after toasts_, so the vector is built before the hook that pushes into it. The hook
  // lives as long as the fixture.
  ScopedAutoMessageHook toastHook_{[this](HWND, const std::string& text, UINT) { toasts_.push_back(text); }};
  std::vector<std::string> commentTargets_;
  HWND gradewellWindow_ = nullptr;
  // WPARAM and LPARAM of each reply the page sent to the correcting-program window.
  std::vector<std::pair<WPARAM, LPARAM>> replies_;
};

// A null control counts as hidden, so lookups that fail read as not visible instead of crashing.
bool Visible(CControlUI* control) { return control && control->IsVisible(); }

// Truncates instead of rounding, for example 0.756 gives 75 and "75%".
std::string Percent(float rate) { return std::to_string(static_cast<int>(rate * 100.0f)) + "%"; }

TEST_F(SelfStudyResults, EachCollectedModuleHasItsRowsHeaderAndScoresAfterEverySort) {
  CollectChapter();
  ASSERT_FALSE(HasFatalFailure());
  Open();
  struct Case {
    std::int32_t module;
    const char* scoreHeader;
  };
  // Modules 15 and 124 label the score column "得分". Module 123 labels it "掌握率" and shows
  // percentages.
  const Case cases[] = {{15, "得分"}, {124, "得分"}, {123, "掌握率"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    ShowModule(c.module);
    // Every collected work counts as done, for example 4 works give "4 / 4人完成".
    const std::string count = std::to_string(works_.size()) + " / " + std::to_string(works_.size()) + "人完成";
    EXPECT_EQ(Find(Page::kCountLabel)->GetText(), count);
    EXPECT_EQ(Find(Page::kItemName)->GetText(), "资源" + std::to_string(c.module));
    EXPECT_EQ(Find(Page::kScoreSortButton)->GetText(), c.scoreHeader);
    EXPECT_FALSE(Visible(Find(Page::kModeLabel)));
    EXPECT_FALSE(Visible(Find(Page::kAudioHeader)));
    EXPECT_TRUE(Visible(Find(Page::kBatchUploadButton)));
    ASSERT_EQ(page_->GetList()->GetCount(), static_cast<int>(works_.size()));
    // Each sort order is applied and the list checked after it. Orders 0 and 1 sort by score, 2
    // and 3 by submit date, and 0 and 2 run descending.
    for (int order : {1, 3, 2, 0}) {
      page_->SortBy(order);
      for (int i = 0; i < page_->GetList()->GetCount(); ++i) {
        CDetailWorkElement* row = page_->RowAt(i);
        const StudentResultRow& line = page_->GetRows()[static_cast<std::size_t>(i)];
        // The row's user data is its work id, which ties each list row to the row data at the same
        // index.
        ASSERT_EQ(row->GetUserData(), line.doWorkId);
        EXPECT_EQ(row->GetPosition()->GetText(), std::to_string(i + 1));
        char score[32];
        std::snprintf(score, sizeof score, "%.2f", line.score);
        // Non-percentage scores use two decimals, for example 3.5 shows as "3.50".
        EXPECT_EQ(row->GetScore()->GetText(), c.module == 123 ? Percent(line.score) : std::string(score))
            << "order " << order;
        // The button reads "查看" for module 123 or an uploaded work, and "批阅" otherwise.
        EXPECT_EQ(row->GetViewButton()->GetText(), c.module == 123 || line.uploaded ? "查看" : "批阅");
        EXPECT_EQ(row->GetViewButton()->GetName(), Page::kViewButton);
        EXPECT_EQ(row->GetCheck()->GetName(), Page::kRowCheck);
      }
      const std::vector<StudentResultRow>& rows = page_->GetRows();
      auto key = [order](const StudentResultRow& r) { return order <= 1 ? double(r.score) : double(r.submitDate); };
      const bool descending = order == 0 || order == 2;
      // The comparison is strict, so equal keys next to each other still count as sorted.
      EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [&](const StudentResultRow& a, const StudentResultRow& b) {
        return descending ? key(a) > key(b) : key(a) < key(b);
      })) << "order " << order;
    }
  }
  // The screenshot shows the last module in the list, 123.
  EXPECT_FALSE(SaveScreenshot("self_study_results_123").empty());
}

TEST_F(SelfStudyResults, ReceiveStatesShowInTheRowAndFailureDrawsTheNameRed) {
  CollectChapter();
  ASSERT_FALSE(HasFatalFailure());
  Open();
  struct Case {
    std::int32_t status;
    const char* label;
    bool red;
  };
  // Status 1 is a failed receive and draws the name red. Status 5 is still being pulled and keeps
  // the normal colour.
  const Case cases[] = {{1, "接收失败", true}, {5, "拉取中", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    works_.clear();
    WorkInfo4 resource = Resource(kModuleListenSpeak);
    // A copy of the first work gets the new status and is written back to the user object.
    // ShowResource then reads it from there.
    DoWorkRecord changed = works_[0];
    changed.nResRecvStatu = c.status;
    GetUserObj().UpdateWorkDetail(changed);
    page_->ShowResource(resource);
    CDetailWorkElement* row = page_->FindRow(changed.strDoWorkId);
    ASSERT_NE(row, nullptr);
    // While the receive cell shows, the button cell is hidden and the row cannot be ticked.
    EXPECT_TRUE(Visible(row->GetReceiveCell()));
    EXPECT_EQ(row->GetReceiveLabel()->GetText(), c.label);
    EXPECT_FALSE(Visible(row->GetButtonCell()));
    EXPECT_FALSE(row->GetCheck()->IsEnabled());
    EXPECT_EQ(row->GetNameLabel()->GetTextColor() == 0xffff0000, c.red);
  }
}

TEST_F(SelfStudyResults, FollowReadRowsMenusAndTheOrderInForce) {
  Open();
  ShowFollowRead({"a.wav", "b.wav", "c.wav"});
  EXPECT_EQ(Find(Page::kScoreSortButton)->GetText(), "跟读得分");
  EXPECT_TRUE(Visible(Find(Page::kModeLabel)));
  // The follow-read mode label shows but stays empty. The read-count header takes the place of
  // batch upload.
  EXPECT_EQ(Find(Page::kModeLabel)->GetText(), "");
  EXPECT_TRUE(Visible(Find(Page::kReadCountHeader)));
  EXPECT_FALSE(Visible(Find(Page::kBatchUploadButton)));
  ASSERT_EQ(page_->GetList()->GetCount(), 3);
  CDetailWorkElement* top = page_->RowAt(0);
  EXPECT_EQ(top->GetUserData(), "frwork2") << "highest score first";
  // Follow-read scores are not padded to two decimals. The count of "3" is the third work's submit
  // count.
  EXPECT_EQ(top->GetScore()->GetText(), "3.5");
  EXPECT_EQ(top->GetCountLabel()->GetText(), "3");
  EXPECT_EQ(top->GetAudioLabel()->GetText(), "0 / 3");
  // Found although the id differs in case from "frwork0".
  CDetailWorkElement* undated = page_->FindRow("FRWORK0");
  ASSERT_NE(undated, nullptr) << "rows are found in any case";
  EXPECT_EQ(undated->GetDate()->GetText(), "-");
  EXPECT_FALSE(Visible(undated->GetTime()));

  struct Case {
    UINT menu;
    LPARAM tag;
    int order;
    bool fills;
  };
  // From order 0: the order in force and unknown pairs fill nothing.
  const Case cases[] = {{7, 0, 0, false}, {7, 2, 0, false}, {3, 1, 0, false}, {8, 0, 2, true},
                        {8, 1, 3, true},  {8, 1, 3, false}, {7, 1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.menu) + "/" + std::to_string(c.tag));
    const int fills = page_->GetFillCount();
    // Sent straight to the window, since the menu opener shows no menu.
    win::SendMessage(window_->GetHWND(), WM_MENU_ITEM_CHOSEN, c.menu, c.tag);
    EXPECT_EQ(page_->GetSortOrder(), c.order);
    // The fill count shows whether a choice refilled the list.
    EXPECT_EQ(page_->GetFillCount(), fills + (c.fills ? 1 : 0));
  }
  // Order 1 is score ascending, so the 1.5 work "frwork0" ends up first.
  EXPECT_EQ(page_->RowAt(0)->GetUserData(), "frwork0");
}

TEST_F(SelfStudyResults, PlaybackProgressIsClampedAndASecondRowResetsTheFirst) {
  // Playback goes to a fake sink that runs in real time, so no sound device is needed.
  ASSERT_EQ(setenv(desktop::kAudioSinkVariable, "fakesink sync=true", 1), 0);
  std::string why;
  ASSERT_TRUE(desktop::AudioPlayer::IsAvailable(&why)) << why;
  const std::string folder = testenv::MakeTempDir("recordings");
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back(folder + "/" + std::to_string(i) + ".wav");
    ASSERT_TRUE(audiotest::WriteToneWav(files.back(), 2000));
  }
  Open();
  ShowFollowRead(files);
  CDetailWorkElement* first = page_->RowAt(0);
  CDetailWorkElement* second = page_->RowAt(1);
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(first->GetPlayButton())));
  EXPECT_TRUE(Visible(first->GetStopAudioButton()));
  // Progress messages carry the player's address in LPARAM, and the page uses it to tie them to
  // its player.
  const LPARAM player = reinterpret_cast<LPARAM>(page_->GetPlayer());
  struct Case {
    WPARAM number;
    const char* text;
    std::uint32_t percent;
  };
  // The bar is number times 100 over the count: 1 of 3 gives 33 after truncation, and 3 of 3 gives
  // 100. Seven of 3 still labels "7 / 3", but the bar is held at 100.
  const Case cases[] = {{1, "1 / 3", 33}, {3, "3 / 3", 100}, {7, "7 / 3", 100}};
  for (const Case& c : cases) {
    win::SendMessage(window_->GetHWND(), CMidi::kMsgProgress, c.number, player);
    EXPECT_EQ(first->GetAudioLabel()->GetText(), c.text);
    EXPECT_EQ(first->GetProgress()->GetValue(), c.percent);
  }
  // Starting the second row puts the first back to "0 / 3", a zero bar and its play button at
  // once.
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(second->GetPlayButton())));
  EXPECT_EQ(first->GetAudioLabel()->GetText(), "0 / 3") << "reset at once";
  EXPECT_EQ(first->GetProgress()->GetValue(), 0u);
  EXPECT_TRUE(Visible(first->GetPlayButton()));
  EXPECT_FALSE(Visible(first->GetStopAudioButton()));
  EXPECT_TRUE(Visible(second->GetStopAudioButton()));
  // Rendering again gives the newly shown stop button a position before it is clicked.
  driver_->Render();
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(second->GetStopAudioButton())));
  EXPECT_TRUE(Visible(second->GetPlayButton()));

  // Without recordings a progress message leaves the bar at 0.
  ShowFollowRead({}, "30561-2-2");
  CDetailWorkElement* silent = page_->RowAt(0);
  EXPECT_EQ(silent->GetAudioLabel()->GetText(), "0 / 0");
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(silent->GetPlayButton())));
  win::SendMessage(window_->GetHWND(), CMidi::kMsgProgress, 1, player);
  EXPECT_EQ(silent->GetProgress()->GetValue(), 0u);
}

TEST_F(SelfStudyResults, ABatchCommentNamesEveryTickedStudentAndIsKept) {
  Open();
  const WorkInfo4 resource = ShowFollowRead({"a.wav"});
  // With no row ticked, the page shows a toast and never opens the comments window.
  ASSERT_TRUE(Click(Page::kBatchCommentButton));
  EXPECT_EQ(toasts_, std::vector<std::string>{"请选择学生再点评！"});
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(Find(Page::kSelectAll))));
  ASSERT_TRUE(page_->RowAt(2)->GetCheck()->IsSelected());
  ASSERT_TRUE(Click(Page::kBatchCommentButton));
  ASSERT_EQ(commentTargets_.size(), 1u);
  // Names are joined in row order with "、" after each. Highest score first gives 学生2, 学生1, 学生0.
  EXPECT_EQ(commentTargets_[0], "学生2、学生1、学生0、");
  std::vector<DoWorkRecord> stored;
  // The comment is stored in the user object, not only on the rows.
  GetUserObj().GetWorkDetails(resource.workId, resource.versionId, stored);
  ASSERT_EQ(stored.size(), 3u);
  for (const DoWorkRecord& work : stored) EXPECT_EQ(work.strCommentContent, "读得很好") << work.strDoWorkId;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page_->RowAt(i)->GetCommentButton()->GetText(), "已点评");
  // A re-sort refills the rows, and each comment button still reads "已点评".
  page_->SortBy(2);
  EXPECT_EQ(page_->RowAt(0)->GetCommentButton()->GetText(), "已点评") << "the rows keep it";
}

TEST_F(SelfStudyResults, ExportWritesTheRowsForTheChosenClassTabAndNothingWithoutIt) {
  for (bool withTab : {false, true}) {
    SCOPED_TRACE(withTab);
    Open(withTab);
    const WorkInfo4 resource = ShowFollowRead({"a.wav"});
    const std::string path = testenv::MakeTempDir("export") + "/scores.xls";
    desktop::FileDialogScript script({desktop::FileDialogAnswer::Choose(path)});
    ASSERT_TRUE(Click(Page::kExportButton));
    // The file dialog is asked for only when a class tab is present.
    EXPECT_EQ(script.Requests().size(), withTab ? 1u : 0u);
    if (!withTab) continue;
    const Json::Value all = xls_test::ReadWithPython("cells", {path});
    ASSERT_TRUE(all.isObject() && all[path]["sheets"].size() == 1u) << all.toStyledString();
    const Json::Value& sheet = all[path]["sheets"][0];
    // The sheet takes the resource's name, and the first text cell is brand, resource name and
    // class name run together.
    EXPECT_EQ(sheet["name"].asString(), resource.resourceName);
    std::vector<std::string> texts;
    for (const Json::Value& cell : sheet["cells"])
      if (cell[2].asString() == "text") texts.push_back(cell[3].asString());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], CProjectModuleController::GetInstance()->brandname + resource.resourceName + kClassName);
    for (const char* name : {"学生0", "学生1", "学生2"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
  }
}

// The table is for the class whose tab is chosen, whichever class the
// resource came from.
TEST_F(SelfStudyResults, ExportNamesTheClassWhoseTabIsChosen) {
  // The resource always has the first class's id, so the title can only follow the chosen tab.
  const std::vector<std::pair<std::int32_t, std::string>> classes = {{kClassId, kClassName},
                                                                     {kClassId + 1, "三年级(2)班"}};
  for (std::size_t chosen = 0; chosen < classes.size(); ++chosen) {
    SCOPED_TRACE(chosen);
    OpenWithClassBar(classes, chosen);
    const WorkInfo4 resource = ShowFollowRead({"a.wav"});
    const std::vector<std::string> texts = ExportTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], CProjectModuleController::GetInstance()->brandname + resource.resourceName +
                            classes[chosen].second);
  }
}

// Rows whose box cannot be ticked (receive failed, being pulled) stay
// unticked under select-all and out of the batch comment.
TEST_F(SelfStudyResults, SelectAllAndTheBatchCommentPassOverRowsThatCannotBeTicked) {
  CollectChapter();
  ASSERT_FALSE(HasFatalFailure());
  Open();
  // Status 1 fails the receive and status 5 is still pulling; either disables the row's box.
  for (std::int32_t status : {1, 5}) {
    SCOPED_TRACE(status);
    works_.clear();
    const WorkInfo4 resource = Resource(kModuleListenSpeak);
    DoWorkRecord blocked = works_[0];
    blocked.nResRecvStatu = status;
    // The comment is cleared, so the last check sees only what this round's batch comment wrote.
    blocked.strCommentContent.clear();
    GetUserObj().UpdateWorkDetail(blocked);
    page_->ShowResource(resource);
    driver_->Render();
    commentTargets_.clear();
    ASSERT_TRUE(driver_->Click(frame_testing::Centre(Find(Page::kSelectAll))));
    ASSERT_TRUE(page_->FindRow(blocked.strDoWorkId));
    EXPECT_FALSE(page_->FindRow(blocked.strDoWorkId)->GetCheck()->IsSelected());
    std::string names;
    for (int i = 0; i < page_->GetList()->GetCount(); ++i) {
      CCheckBoxUI* check = page_->RowAt(i)->GetCheck();
      // A box counts as tickable only when it is both enabled and visible. Select-all must tick
      // exactly those.
      const bool tickable = check->IsEnabled() && check->IsVisible();
      EXPECT_EQ(check->IsSelected(), tickable) << i;
      // Names are built the way the page joins them, each followed by "、".
      if (tickable) names += page_->RowAt(i)->GetNameLabel()->GetText() + "、";
    }
    ASSERT_FALSE(names.empty());
    ASSERT_TRUE(Click(Page::kBatchCommentButton));
    ASSERT_EQ(commentTargets_.size(), 1u);
    EXPECT_EQ(commentTargets_[0], names);
    EXPECT_TRUE(PageWork(blocked.strDoWorkId)->strCommentContent.empty());
  }
}

// Answers under the self-study codes: 0 and 1 are the online page's.
TEST_F(SelfStudyResults, AnswersAreRepliedAndABatchCommitsThemThroughItsMessage) {
  CollectChapter();
  ASSERT_FALSE(HasFatalFailure());
  Open();
  const WorkInfo4 resource = ShowModule(kModuleListenSpeak);
  OpenGradewellWindow();
  const DoWorkRecord target = works_[0];
  const std::string id = target.strDoWorkId;
  const std::string uid = std::to_string(target.nUserId);
  const float before = target.AnswersContentOfTingShuoMoKao.scores.fActualScore;
  const int fills = page_->GetFillCount();

  // Code 0 belongs to another page. Code 4 with an id lacking its first character, or with no id
  // at all, names no listed work. None of these three gets a reply.
  SendCopyData(0, uid + "&1&3.5&&&zq9&15&" + id);
  SendCopyData(4, uid + "&1&3.5&&&zq9&15&" + id.substr(1));
  SendCopyData(4, uid + "&1&3.5&&&zq9&15&");
  EXPECT_TRUE(replies_.empty());
  SendCopyData(4, uid + "&1&3.5&&&zq9&15&" + id);
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0].first, static_cast<WPARAM>(target.nUserId));
  // The reply carries the user id and the new total times 1000, rounded. For example, 2.0 before
  // plus 3.5 gives 5500.
  EXPECT_EQ(replies_[0].second, std::lround((before + 3.5f) * 1000.0f));
  ASSERT_NE(PageWork(id), nullptr);
  // The answer marks the work as changed but does not refill the list; only the batch commits it.
  EXPECT_EQ(PageWork(id)->bCorrectResultHasModify, 1);
  EXPECT_EQ(page_->GetFillCount(), fills);

  // Code 1 belongs to another page, and code 5 with empty text names no one. Neither commits.
  SendCopyData(1, "1&done");
  SendCopyData(5, "");
  win::PumpMessages();
  EXPECT_EQ(page_->GetFillCount(), fills) << "another page's notice and an empty one commit nothing";
  SendCopyData(5, uid + "&done");
  // The commit is polled for because it lands through later messages, not inside the send.
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return page_->GetFillCount() == fills + 1; }, 5000));
  EXPECT_EQ(PageWork(id)->bCorrectResultHasModify, 0);
  // The commit reaches the work's answer file, the stored correct result and the row's two-decimal
  // score.
  const std::string written = testenv::ReadFile(target.AnswersContentOfTingShuoMoKao.strUserAnswersJsonFile);
  EXPECT_NE(written.find("zq9"), std::string::npos);
  DoWorkRecord saved;
  ASSERT_TRUE(saved.FromJson(LoadAutoLearningCorrectResult(id), GetUserObj().GetUserId()));
  EXPECT_EQ(saved.AnswersContentOfTingShuoMoKao.scores.mapContentItem.count("zq9"), 1u);
  char score[32];
  std::snprintf(score, sizeof score, "%.2f", before + 3.5f);
  EXPECT_EQ(page_->FindRow(id)->GetScore()->GetText(), score);
  (void)resource;
}

// Answers the batch has not committed yet are not lost by a switch to
// another resource, nor by the tab going back.
TEST_F(SelfStudyResults, PendingAnswersAreCommittedWhenAnotherResourceShowsOrTheTabGoesBack) {
  CollectChapter();
  ASSERT_FALSE(HasFatalFailure());
  Open();
  OpenGradewellWindow();
  // The first round switches to another resource and the second calls the commit directly; both
  // must save pending answers.
  for (bool switchResource : {true, false}) {
    SCOPED_TRACE(switchResource);
    const WorkInfo4 resource = ShowModule(kModuleOnlineAnswer);
    const DoWorkRecord target = works_[0];
    // Each round has its own item key, so a round's checks pass only on its own answer.
    const std::string item = switchResource ? "sw1" : "bk1";
    SendCopyData(4, std::to_string(target.nUserId) + "&2&1.25&&&" + item + "&124&" + target.strDoWorkId);
    if (switchResource) {
      ShowModule(kModuleVideoExplain);
    } else {
      // The call the tab's going back makes.
      page_->CommitPendingCorrections();
    }
    std::vector<DoWorkRecord> stored;
    GetUserObj().GetWorkDetails(resource.workId, resource.versionId, stored);
    const DoWorkRecord* kept = nullptr;
    for (const DoWorkRecord& work : stored)
      if (work.strDoWorkId == target.strDoWorkId) kept = &work;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->AnswersContentOfOnlineAnswer.scores.mapContentItem.count(item), 1u);
    EXPECT_EQ(kept->bCorrectResultHasModify, 0);
    DoWorkRecord saved;
    ASSERT_TRUE(saved.FromJson(LoadAutoLearningCorrectResult(target.strDoWorkId), GetUserObj().GetUserId()));
    EXPECT_EQ(saved.AnswersContentOfOnlineAnswer.scores.mapContentItem.count(item), 1u);
  }
}

// Answers for the resource the correcting program was opened on, sent once
// the page shows another: in the box naming a work whose answer file could
// not be written, which comes after the other resource shows, and later.
// Each is replied to and written at once to the details, the database and
// the work's answer file.
TEST_F(SelfStudyResults, AnswersForTheHandedResourceAreWrittenOnceAnotherShows) {
  CollectChapter();
  ASSERT_FALSE(HasFatalFailure());
  Open();
  OpenGradewellWindow();
  std::vector<std::string> boxes;
  std::function<void()> inBox;
  // Records each box's text. inBox is cleared by exchange before it runs, so it runs once, inside
  // the first box, while that box is open.
  GetCheckPageOpeners().messageBox = [&](HWND, const std::string&, const std::string& text, UINT, UINT) {
    boxes.push_back(text);
    if (inBox) std::exchange(inBox, nullptr)();
    return 1u;
  };
  const WorkInfo4 resource = ShowModule(kModuleOnlineAnswer);
  const DoWorkRecord target = works_[0];
  const DoWorkRecord blocked = works_[1];
  auto answer = [](const DoWorkRecord& work, const std::string& mark) {
    return std::to_string(work.nUserId) + "&2&1.25&&&" + mark + "&124&" + work.strDoWorkId;
  };
  // Hands the online-answer resource to the correcting program before the page moves on to another
  // resource.
  page_->OpenCorrectProgram(target.strDoWorkId);
  // A mark no commit can write: every commit from here on names its work.
  SendCopyData(Page::kRecordCode, answer(blocked, "blocked"));
  namespace fs = std::filesystem;
  // The two works' answer folders must differ, so removing the blocked one leaves the target's
  // file writable.
  const fs::path blockedFolder = fs::path(blocked.AnswersContentOfOnlineAnswer.strUserAnswersJsonFile).parent_path();
  ASSERT_NE(blockedFolder, fs::path(target.AnswersContentOfOnlineAnswer.strUserAnswersJsonFile).parent_path());
  // With its folder gone, the blocked work's answer cannot be written, and every commit after this
  // reports it in a box.
  fs::remove_all(blockedFolder);

  bool delivered = false;
  // Sent while the box is up. By then the page already shows the video resource, and an answer of
  // 0 counts as delivered.
  inBox = [&] {
    EXPECT_EQ(page_->GetResource().moduleId, kModuleVideoExplain) << "told once the other resource shows";
    delivered = SendCopyData(Page::kRecordCode, answer(target, "in-box")) == 0;
  };
  ShowModule(kModuleVideoExplain);
  ASSERT_TRUE(delivered) << "no box";
  SendCopyData(Page::kRecordCode, answer(target, "after"));
  win::PumpMessages();
  // One reply each for the blocked mark, the in-box answer and the later answer.
  EXPECT_EQ(replies_.size(), 3u) << "the blocked mark and both answers replied to";
  ASSERT_FALSE(boxes.empty());
  // The box names the blocked student by name, or by user id when the name is empty.
  const std::string blockedName = blocked.strUserName.empty() ? std::to_string(blocked.nUserId) : blocked.strUserName;
  for (const std::string& box : boxes) EXPECT_NE(box.find(blockedName), std::string::npos) << box;
  for (const DoWorkRecord& work : page_->GetWorks())
    EXPECT_NE(work.strDoWorkId, target.strDoWorkId) << "the shown works are another resource's";

  // Both answers must reach the details, the database and the answer file even though the page
  // lists another resource.
  for (const char* mark : {"in-box", "after"}) {
    SCOPED_TRACE(mark);
    std::vector<DoWorkRecord> stored;
    GetUserObj().GetWorkDetails(resource.workId, resource.versionId, stored);
    const auto kept = std::find_if(stored.begin(), stored.end(),
                                   [&](const DoWorkRecord& work) { return work.strDoWorkId == target.strDoWorkId; });
    ASSERT_NE(kept, stored.end());
    EXPECT_EQ(kept->AnswersContentOfOnlineAnswer.scores.mapContentItem.count(mark), 1u) << "in the details";
    EXPECT_EQ(kept->bCorrectResultHasModify, 0);
    DoWorkRecord saved;
    ASSERT_TRUE(saved.FromJson(LoadAutoLearningCorrectResult(target.strDoWorkId), GetUserObj().GetUserId()));
    EXPECT_EQ(saved.AnswersContentOfOnlineAnswer.scores.mapContentItem.count(mark), 1u) << "in the database";
    const std::string written = testenv::ReadFile(target.AnswersContentOfOnlineAnswer.strUserAnswersJsonFile);
    EXPECT_NE(written.find(mark), std::string::npos) << "in the answer file";
  }
}

// The real correcting program on the page's check file, type 1: its answer
// (code 4) changes the work, its batch (code 5) commits it.
TEST_F(SelfStudyResults, TheCorrectingProgramMarksAWorkAndItsBatchCommitsIt) {
  CollectChapter();
  ASSERT_FALSE(HasFatalFailure());
  Open();
  ASSERT_TRUE(win::SetWindowText(window_->GetHWND(), ""));
  const WorkInfo4 resource = ShowModule(kModuleListenSpeak);
  const DoWorkRecord marked = works_[0];
  const ListenSpeakScores& scores = marked.AnswersContentOfTingShuoMoKao.scores;
  ASSERT_FALSE(scores.mapContentItem.empty());
  const std::string item = scores.mapContentItem.begin()->first;
  // The mark must differ from the current score, or the checks below could pass without any
  // change.
  ASSERT_NE(scores.mapContentItem.at(item).nScore, 0.5f) << "the mark must change the score";
  std::vector<DoWorkRecord> works = page_->GetWorks();
  // Writes the parameter file that the correcting program opens for the marked work; an empty path
  // means it could not be built.
  const std::string check = BuildCheckFile(works, marked.strDoWorkId, resource);
  ASSERT_FALSE(check.empty());
  const int fills = page_->GetFillCount();

  const std::string folder = testenv::MakeTempDir("gradewell");
  const std::string log = folder + "/gradewell.log";
  // Script for the program: choose the student and item, assess with 1, score 0.5, finish and
  // quit.
  testenv::WriteFile(folder + "/script.txt", "student " + std::to_string(marked.nUserId) + "\nitem " + item +
                                                 "\nassess 1\nscore 0.5\nfinish\nquit\n");
  win::StartOptions options;
  // The program logs to a file in this folder and plays to a fake sink. The sanitizer settings are
  // passed on as well.
  options.environment = {{"BRELO_GRADEWELL_LOG", log}, {"BRELO_AUDIO_SINK", "fakesink"}};
  for (auto& variable : testenv::ChildSanitizerEnvironment()) options.environment.push_back(variable);
  win::Process process = win::Process::Start(
      {testenv::BuildPath(GRADEWELL_PROGRAM), "paramfile=" + check,
       "projname=" + CProjectModuleController::GetInstance()->projectname, "correcttype=1", "--script",
       folder + "/script.txt"},
      options);
  ASSERT_TRUE(process.IsValid());
  // Messages are pumped while waiting, so the page takes the program's answer and batch as they
  // arrive. A program still running after 60 seconds is terminated before the case fails.
  const bool ended = win::PumpMessagesUntil([&] { return process.Wait(0) == WAIT_OBJECT_0; }, 60000);
  if (!ended) process.Terminate(4);
  ASSERT_TRUE(ended);
  EXPECT_EQ(process.ExitCode(), 0) << testenv::ReadFile(log);
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return page_->GetFillCount() == fills + 1; }, 5000))
      << testenv::ReadFile(log);

  const DoWorkRecord* changed = PageWork(marked.strDoWorkId);
  ASSERT_NE(changed, nullptr);
  EXPECT_FLOAT_EQ(changed->AnswersContentOfTingShuoMoKao.scores.mapContentItem.at(item).nScore, 0.5f);
  EXPECT_EQ(changed->bCorrectResultHasModify, 0) << "committed by the batch";
  DoWorkRecord saved;
  ASSERT_TRUE(saved.FromJson(LoadAutoLearningCorrectResult(marked.strDoWorkId), GetUserObj().GetUserId()));
  EXPECT_FLOAT_EQ(saved.AnswersContentOfTingShuoMoKao.scores.mapContentItem.at(item).nScore, 0.5f);
  // The work's answer file, which a later reading of the work starts from.
  ListenSpeakScores answers;
  // Parsing returns 1 on success. The 0.5 must be in the file that a later reading of the work
  // starts from.
  ASSERT_EQ(ParseListenSpeakAnswers(changed->AnswersContentOfTingShuoMoKao.strUserAnswersJsonFile, answers), 1);
  EXPECT_FLOAT_EQ(answers.mapContentItem.at(item).nScore, 0.5f);
  // The log shows the program received the page's reply for this student.
  const std::string reply = "score " + std::to_string(marked.nUserId) + " ";
  EXPECT_NE(testenv::ReadFile(log).find(reply), std::string::npos) << testenv::ReadFile(log);
}

}  // namespace

// A work marked in the correcting program offers 上传 once the batch has
// committed it; the row then shown goes to waiting and to uploaded.
TEST_F(SelfStudyResults, AMarkedWorkUploadedFromItsRowShowsWaitingThenUploaded) {
  CollectChapter();
  ASSERT_FALSE(HasFatalFailure());
  Open();
  ShowModule(kModuleListenSpeak);
  OpenGradewellWindow();
  const DoWorkRecord target = works_[0];
  const std::string id = target.strDoWorkId;
  const int fills = page_->GetFillCount();
  // One answer and its batch, so the work is committed and its row offers upload.
  SendCopyData(Page::kRecordCode, std::to_string(target.nUserId) + "&1&3.5&&&zq9&15&" + id);
  SendCopyData(Page::kBatchCode, std::to_string(target.nUserId) + "&done");
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return page_->GetFillCount() == fills + 1; }, 5000));

  CDetailWorkElement* row = page_->FindRow(id);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->GetUploadButton()->IsVisible());
  ASSERT_EQ(row->GetUploadButton()->GetText(), "上传");
  // The row is scrolled into view and rendered, so the upload button has a place to click.
  page_->GetList()->EnsureVisible(page_->GetList()->GetItemIndex(row));
  driver_->Render();
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(row->GetUploadButton())));
  // Looked up again instead of reusing the earlier pointer.
  row = page_->FindRow(id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetUploadStateLabel()->GetText(), "等待中...");
  EXPECT_TRUE(row->GetUploadStateCell()->IsVisible());
  EXPECT_FALSE(row->GetButtonCell()->IsVisible());
  // Polled for up to 10 seconds. On timeout the message shows the row's state label text.
  ASSERT_TRUE(win::PumpMessagesUntil(
      [&] {
        CDetailWorkElement* shown = page_->FindRow(id);
        return shown && shown->GetUploadButton()->GetText() == "已上传";
      },
      10000))
      << "the service refused it: " << page_->FindRow(id)->GetUploadStateLabel()->GetText();
  row = page_->FindRow(id);
  EXPECT_FALSE(row->GetUploadButton()->IsEnabled());
  EXPECT_TRUE(row->GetButtonCell()->IsVisible());
  EXPECT_FALSE(row->GetUploadStateCell()->IsVisible());
  // Exactly one correction request reached the service for this upload.
  EXPECT_EQ(service_.RequestsTo("/v1/vestrawork/examination/correct_listenspeak").size(), 1u);
}
