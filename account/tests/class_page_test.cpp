// The class page on the offscreen host against the stand-in service, with a
// teacher of the demo world signed in: the load and its notices, the class
// windows' messages (3025, 3026, 3027), deleting a student, the modify and
// delete windows, the student-list export read back by python3-xlrd, and
// 3025 from another process. The windows the page opens over the main
// window are answered through its table of openers, which records them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/class_detail_panel.h"
#include "account/class_list_view.h"
#include "account/class_page.h"
#include "account/class_window_openers.h"
#include "account/del_student_wnd.h"
#include "account/modify_class_info.h"
#include "account/student_list_view.h"
#include "platform/desktop/file_dialog.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/thread_check.h"
#include "platform/win/ipc.h"
#include "platform/win/message.h"
#include "platform/xls/tests/xls_read_back.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/peer_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/auto_msg_box.h"
#include "ui/base_dialog.h"
#include "ui/loading_page.h"
#include "ui/tests/xls_replace_check.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"
#include "store/user_relation_db.h"

extern char** environ;

namespace {

using xls_test::CellAt;

namespace demo = standin::demo;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Used both as the window class and as the title, so the peer process can find the page's window
// by passing this string twice.
constexpr char kWindowClass[] = "ClassPageTestMainWindow";
constexpr char kMyClassesPath[] = "/v4/relation/class/get_my_classes";
constexpr char kKickOutPath[] = "/v4/relation/class/kick_out_class";
constexpr char kUpdatePath[] = "/v5/class/update_classInfo_byId";
// A refusal is carried in the body with HTTP 200, so the page must read ret and errcode rather
// than the status to see the failure.
constexpr char kRefusal[] = R"({"ret":1,"errcode":20001,"msg":"操作失败"})";
constexpr char kSuccess[] = R"({"ret":0,"errcode":0,"msg":"success","data":true})";
// A demo class run by another teacher. Its modify button stays hidden, and the export test relies
// on it having exactly 45 students.
constexpr std::int32_t kOtherTeachersClass = 52014;

// What the page asked of the windows it opens.
struct OpenerLog {
  std::vector<std::string> toasts;
  std::vector<bool> toastsOnUiThread;
  std::vector<std::string> notices;
  std::vector<std::string> questions;      // message boxes
  std::vector<std::string> deleteQuestions;
  std::vector<std::int32_t> modified;
  std::deque<UINT> questionAnswers;        // then 2
  std::deque<UINT> deleteAnswers;          // then 2
  std::deque<UINT> modifyAnswers;          // then 2
  // Set from the driver of the window under test, so each toast can be checked for running on that
  // window's UI thread; it is null until OpenPage sets it.
  const CPaintManagerUI* manager = nullptr;
};

// Replaces every opener with a lambda that captures log by reference. The log must therefore
// outlive the table until ResetClassWindowOpeners runs in TearDown.
void InstallOpeners(OpenerLog& log) {
  // Hands out queued answers in order, then 2 once the queue is empty. For example, modifyAnswers
  // {1} answers the first modify window with 1 and every later one with 2.
  auto next = [](std::deque<UINT>& answers) {
    if (answers.empty()) return 2u;
    UINT answer = answers.front();
    answers.pop_front();
    return answer;
  };
  ClassWindowOpeners& open = GetClassWindowOpeners();
  // Creating a class and adding a student are always answered with 2; the cases that need their
  // effects send the page's messages themselves.
  open.createClass = [](HWND) -> UINT { return 2; };
  open.addStudent = [](std::int32_t, HWND) -> UINT { return 2; };
  open.modifyClass = [&log, next](std::int32_t classId, HWND) {
    log.modified.push_back(classId);
    return next(log.modifyAnswers);
  };
  open.confirmDelete = [&log, next](const std::string& question, HWND) {
    log.deleteQuestions.push_back(question);
    return next(log.deleteAnswers);
  };
  open.messageBox = [&log, next](HWND, const std::string&, const std::string& text, UINT) {
    log.questions.push_back(text);
    return next(log.questionAnswers);
  };
  open.toast = [&log](HWND, const std::string& text, UINT) {
    log.toasts.push_back(text);
    // Records false when no manager is set yet, so a toast raised before OpenPage can never pass
    // the UI-thread check.
    log.toastsOnUiThread.push_back(log.manager && toolkit::IsUiThread(log.manager));
  };
}

// Walks the tree depth-first in child order, so matches come back in layout order and index 0 is
// the topmost row. A null root adds nothing, and a control that is not a container can only match
// itself.
void CollectNamed(CControlUI* root, const std::string& name, std::vector<CControlUI*>& out) {
  if (!root) return;
  if (root->GetName() == name) out.push_back(root);
  if (auto* container = dynamic_cast<CContainerUI*>(root)) {
    for (int i = 0; i < container->GetCount(); ++i) CollectNamed(container->GetItemAt(i), name, out);
  }
}

class ClassPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    // The skin image path is process-wide, so it is set once for the suite before any page loads
    // its images.
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }

  void SetUp() override {
    // Kept from an earlier case, the work root would put this case's
    // relation cache in that case's data home.
    ForgetWorkRootForTesting();
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    ClearClassCache();
    // The openers are installed before the sign-in and the page, so even the first load's toasts
    // and questions land in log_.
    InstallOpeners(log_);
    SignInAs(demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherUserId, demo::kTeacherMobile);
  }

  // The driver refers to the window, so it goes first. The queue is then pumped so anything the
  // page left behind runs while the openers and the cache still exist.
  void TearDown() override {
    driver_.reset();
    window_.reset();
    SetMainFrameWindow(nullptr);
    win::PumpMessages();
    ResetClassWindowOpeners();
    ClearClassCache();
    GetUserObj().StopWorkThread();
  }

  // What the sign-in job leaves behind: the token, the teacher, the
  // schools and the classes with their students.
  void SignInAs(const char* account, const char* password, std::int32_t userId, const char* mobile) {
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
    TokenRecord token;
    ASSERT_EQ(ZWebApiObj::GetInstance()->RequestToken(account, password, token), "success");
    sUserInfo info;
    info.userId = userId;
    GetUserObj().SetUserInfo(info);
    GetUserObj().SetBoundMobile(mobile);
    ASSERT_TRUE(OpenUserRelationDb(userId));
    GetUserObj().DeleteClassObjects();
    // Schools are dropped as well as classes, so a second sign-in within one case, as the
    // created-class case does, keeps nothing of the previous teacher.
    GetUserObj().DeleteSchoolObjects();
    GetUserObj().LoadSchoolsAndClasses();
  }

  // The page in a window of its own that plays the main window; waits for
  // its first load.
  void OpenPage() {
    window_ = std::make_unique<TestWindow>(
        [this](CPaintManagerUI& manager) {
          ZBaseDialog::AddStandardFonts(manager);
          // Only a raw pointer is kept; the case reaches the page through page_ for as long as
          // window_ lives.
          page_ = new ZClassPage;
          return page_;
        },
        kWindowClass);
    ASSERT_NE(window_->CreateSized(1000, 640), nullptr);
    SetMainFrameWindow(window_->GetHWND());
    window_->ShowWindow(true, false);
    driver_ = std::make_unique<WindowDriver>(*window_);
    // Set before WaitForLoads, so the first load's toast already sees the manager and can be
    // judged to run on the UI thread.
    log_.manager = &driver_->Manager();
    ASSERT_TRUE(WaitForLoads(1));
  }

  // Counts every notification since the window was created that begins with the load-finished name
  // and a colon; rfind(prefix, 0) == 0 is a starts-with test. The count is cumulative, so
  // WaitForLoads(2) waits for the load after the first.
  int LoadsFinished() const {
    std::string prefix = ZClassPage::kLoadFinishNotify;
    prefix += ':';
    int count = 0;
    for (const std::string& n : window_->notifications)
      if (n.rfind(prefix, 0) == 0) ++count;
    return count;
  }

  bool WaitForLoads(int count) {
    // Waits up to 60 s, then pumps the driver once more so whatever the finished load posted is
    // handled. Returns false on timeout even after that pump.
    bool done = win::PumpMessagesUntil([&] { return LoadsFinished() >= count; }, 60000);
    driver_->Pump();
    return done;
  }

  ZClassListView* List() const { return page_->GetClassList(); }
  ZClassDetailShowPanle* Panel() const { return page_->GetDetailPanel(); }
  ZStudentListView* Students() const { return Panel()->GetStudentList(); }
  CControlUI* EmptyPage() const { return driver_->Find(ZClassPage::kEmptyPage); }

  // Rows exist once the lists are laid out: paint the window first.
  std::vector<COptionUI*> ClassOptions() const {
    driver_->Render();
    std::vector<CControlUI*> found;
    CollectNamed(List(), ZClassCell::kOptionName, found);
    std::vector<COptionUI*> options;
    // The static_cast relies on every control named like a class option being a COptionUI.
    for (CControlUI* c : found) options.push_back(static_cast<COptionUI*>(c));
    return options;
  }

  std::vector<CControlUI*> StudentRowsNamed(const char* name) const {
    driver_->Render();
    std::vector<CControlUI*> found;
    CollectNamed(Students(), name, found);
    return found;
  }

  static POINT Centre(CControlUI* control) {
    const RECT& rc = control->GetPos();
    // An integer midpoint: left 10 and right 21 give x 15.
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  // log_ is declared before noticeHook_, so it is built earlier and destroyed later than the hook
  // whose lambda writes into it.
  OpenerLog log_;
  // While the fixture lives, every automatic notice goes into log_.notices instead of onto the
  // screen.
  ScopedAutoMessageHook noticeHook_{[this](HWND, const std::string& text, UINT) { log_.notices.push_back(text); }};
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<WindowDriver> driver_;
  ZClassPage* page_ = nullptr;
};

// ---- loading -----------------------------------------------------------------

TEST_F(ClassPageTest, ATeacherWithoutClassesGetsTheToastOnTheUiThreadAndTheEmptyClassPage) {
  // Overrides SetUp's sign-in with a teacher who has no class, so the first load finds an empty
  // list.
  SignInAs(demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword, demo::kUnboundTeacherUserId, "");
  OpenPage();
  EXPECT_EQ(log_.toasts, std::vector<std::string>{"您没有班级"});
  EXPECT_EQ(log_.toastsOnUiThread, std::vector<bool>{true});
  EXPECT_EQ(GetCachedClassCount(), 0u);
  EXPECT_FALSE(List()->IsVisible());
  // With no class the list collapses to zero height besides being hidden.
  EXPECT_EQ(List()->GetFixedHeight(), 0);
  EXPECT_TRUE(EmptyPage()->IsVisible());
  EXPECT_FALSE(Panel()->IsVisible());
  EXPECT_FALSE(page_->GetLoadingPage()->IsVisible());
  EXPECT_TRUE(log_.questions.empty());
}

TEST_F(ClassPageTest, FourFailedListCallsAskToRetryAndOkLoadsAgain) {
  // Loads without refresh fetch the list only when the teacher has none.
  GetUserObj().DeleteClassObjects();
  // Requests recorded during SetUp's sign-in are forgotten, so the count of five below covers only
  // the page's calls.
  ASSERT_TRUE(service_.ForgetRequests());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(service_.QueueCannedAnswer(kMyClassesPath, 500, "busy", "text/plain"));
  log_.questionAnswers = {1};
  OpenPage();
  ASSERT_TRUE(WaitForLoads(2));
  EXPECT_EQ(log_.questions, std::vector<std::string>{"加载班级数据失败是否重试？"});
  EXPECT_EQ(service_.RequestsTo(kMyClassesPath).size(), 5u) << "four failures, then the retry's call";
  EXPECT_GT(GetCachedClassCount(), 0u);
  EXPECT_TRUE(List()->IsVisible());
  EXPECT_FALSE(EmptyPage()->IsVisible());
}

TEST_F(ClassPageTest, DecliningTheRetryLeavesTheEmptyClassPage) {
  GetUserObj().DeleteClassObjects();
  // No answer is queued, so the retry question gets 2 and the teacher declines.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(service_.QueueCannedAnswer(kMyClassesPath, 500, "busy", "text/plain"));
  OpenPage();
  EXPECT_EQ(log_.questions.size(), 1u);
  // Pumps once more to show that no second load starts after the decline.
  win::PumpMessages();
  EXPECT_EQ(LoadsFinished(), 1);
  EXPECT_TRUE(EmptyPage()->IsVisible());
  EXPECT_EQ(GetCachedClassCount(), 0u);
}

TEST_F(ClassPageTest, TheListShowsEveryClassWithTheFirstSelectedAfterEachLoad) {
  OpenPage();
  const std::size_t count = GetCachedClassCount();
  ASSERT_GE(count, 2u);
  // The list's height is one row per class: with three cached classes it is three times
  // kRowHeight.
  EXPECT_EQ(List()->GetFixedHeight(), static_cast<int>(count) * ZClassCell::kRowHeight);
  ClassRecord first, second;
  ASSERT_TRUE(GetCachedClassAt(0, first));
  ASSERT_TRUE(GetCachedClassAt(1, second));

  // Run after the first load and again after the reload, to show that each load selects the first
  // class and shows it in the panel, whatever was selected before.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    std::vector<COptionUI*> options = ClassOptions();
    ASSERT_EQ(options.size(), count);
    EXPECT_TRUE(options[0]->IsSelected());
    EXPECT_EQ(options[0]->GetText(), first.className);
    for (std::size_t i = 1; i < options.size(); ++i) EXPECT_FALSE(options[i]->IsSelected()) << i;
    EXPECT_EQ(List()->GetSelectedClassId(), first.classId);
    EXPECT_EQ(Panel()->GetClassId(), first.classId);
    EXPECT_EQ(driver_->Find(ZClassDetailShowPanle::kClassNameLabel)->GetText(), first.className);
    EXPECT_EQ(Students()->NumberOfRowsInSection(0), static_cast<int>(GetCachedStudentCount(first.classId)));
  };
  check("first load");

  // The teacher picks the second class, then a change of a class reloads
  // everything from the service.
  ASSERT_EQ(ClassOptions().size(), count);
  ASSERT_TRUE(driver_->Click(Centre(ClassOptions()[1])));
  driver_->Pump();
  EXPECT_EQ(List()->GetSelectedClassId(), second.classId);
  EXPECT_EQ(Panel()->GetClassId(), second.classId);
  EXPECT_TRUE(ClassOptions()[1]->IsSelected());

  // Answering the modify window with 1 makes the page treat the class as changed and reload
  // everything, which is the second load awaited below.
  log_.modifyAnswers = {1};
  ASSERT_TRUE(driver_->Click(ZClassDetailShowPanle::kModifyButton));
  ASSERT_TRUE(WaitForLoads(2));
  // The modify window opened for the class selected in the list, not the first class.
  EXPECT_EQ(log_.modified, std::vector<std::int32_t>{second.classId});
  check("reload after the change");
}

TEST_F(ClassPageTest, StudentRowsShowTheClassMembersAndTheModifyButtonOnlyForOwnClasses) {
  OpenPage();
  struct Case {
    std::int32_t classId;
    bool modifyShown;
    std::string teacherNumber;
  };
  const Case cases[] = {
      {52011, true, ""},                       // the teacher's class of type 1
      {52013, true, demo::kTeacherMobile},     // created here (type 6): the number to join by
      {kOtherTeachersClass, false, ""},        // run by "zhaomin"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classId);
    // ShowClass switches the panel directly, without going through the list.
    Panel()->ShowClass(c.classId);
    driver_->Pump();
    EXPECT_EQ(driver_->Find(ZClassDetailShowPanle::kModifyButton)->IsVisible(), c.modifyShown);
    EXPECT_EQ(driver_->Find(ZClassDetailShowPanle::kTeacherNumberLabel)->GetText(), c.teacherNumber);
    std::vector<ZStudentObj> students;
    // CopyClassStudents returns 1 when it found the class.
    ASSERT_EQ(GetUserObj().CopyClassStudents(students, c.classId), 1);
    ASSERT_FALSE(students.empty());
    EXPECT_EQ(Students()->NumberOfRowsInSection(0), static_cast<int>(students.size()));
    std::vector<CControlUI*> names = StudentRowsNamed(ZStudentCell::kNameName);
    std::vector<CControlUI*> accounts = StudentRowsNamed(ZStudentCell::kAccountName);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0]->GetText(), students[0].userName);
    EXPECT_EQ(accounts[0]->GetText(), std::to_string(students[0].userId));
    // Rows are numbered from 1.
    EXPECT_EQ(StudentRowsNamed(ZStudentCell::kNumberName)[0]->GetText(), "1");
    EXPECT_EQ(driver_->Find(ZClassDetailShowPanle::kExportButton)->IsEnabled(), true);
  }
}

// ---- the class windows' messages ----------------------------------------------

TEST_F(ClassPageTest, ACreatedClassIsAppendedAndShownWhenItIsTheOnlyOne) {
  struct Case {
    const char* who;
    const char* account;
    const char* password;
    std::int32_t userId;
  };
  const Case cases[] = {
      {"no class yet", demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword, demo::kUnboundTeacherUserId},
      {"classes already", demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherUserId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    // Each case runs TearDown by hand and reinstalls the openers, so both teachers start from a
    // clean page. The fixture then runs TearDown once more after the last case.
    TearDown();
    InstallOpeners(log_);
    SignInAs(c.account, c.password, c.userId, "");
    OpenPage();
    const std::size_t before = GetCachedClassCount();
    const std::int32_t shownBefore = Panel()->GetClassId();
    // The record travels as a pointer in LPARAM, which the page accepts only from inside this
    // process; the last case shows another process's pointer being refused.
    auto* created = new NewClassRecord;
    created->classId = 88001;
    created->className = "新建(1)班";
    created->classAvatar = "http://download.brelo.example/class.png";
    created->schoolId = demo::kSchoolIds[1];
    // SendMessage returns after the page has handled the message, so the cache can be checked
    // right after the pump.
    win::SendMessage(window_->GetHWND(), ZClassPage::kMsgClassCreated, 0, reinterpret_cast<LPARAM>(created));
    driver_->Pump();

    ASSERT_EQ(GetCachedClassCount(), before + 1);
    ClassRecord added;
    ASSERT_TRUE(GetCachedClassAt(before, added));
    EXPECT_EQ(added.classId, 88001);
    EXPECT_EQ(added.className, "新建(1)班");
    // The record never set the type or the admin, so type 6 and the signed-in teacher as admin
    // come from the page.
    EXPECT_EQ(added.classType, 6);
    EXPECT_EQ(added.schoolId, demo::kSchoolIds[1]);
    EXPECT_EQ(added.adminUserId, c.userId);
    EXPECT_EQ(List()->GetFixedHeight(), static_cast<int>(before + 1) * ZClassCell::kRowHeight);
    EXPECT_TRUE(List()->IsVisible());
    EXPECT_EQ(ClassOptions().size(), before + 1);
    // Only when the new class is the teacher's first does the panel switch to it and the empty
    // page give way.
    if (before == 0) {
      EXPECT_EQ(Panel()->GetClassId(), 88001);
      EXPECT_FALSE(EmptyPage()->IsVisible());
      EXPECT_TRUE(Panel()->IsVisible());
    } else {
      EXPECT_EQ(Panel()->GetClassId(), shownBefore) << "the shown class stays";
    }
  }
}

TEST_F(ClassPageTest, AnAddedStudentJoinsTheCacheAndTheShownList) {
  OpenPage();
  const std::int32_t classId = Panel()->GetClassId();
  std::vector<ZStudentObj> other;
  ASSERT_EQ(GetUserObj().CopyClassStudents(other, kOtherTeachersClass), 1);
  ASSERT_FALSE(other.empty());
  // A student of another teacher's class, who is therefore not yet in the shown class.
  const ZStudentObj newcomer = other.back();
  const std::size_t before = GetCachedStudentCount(classId);
  // What the add-student window does before it posts 3026.
  ASSERT_EQ(GetUserObj().ApplyJoinClass(classId, newcomer.userId), "success");
  // Posted, not sent, with plain integers: the class id in WPARAM and the user id in LPARAM. The
  // cache is therefore polled until the student arrives.
  win::PostMessage(window_->GetHWND(), ZClassPage::kMsgStudentAdded, static_cast<WPARAM>(classId),
                   static_cast<LPARAM>(newcomer.userId));
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return GetCachedStudentCount(classId) == before + 1; }, 20000));
  driver_->Pump();
  EXPECT_EQ(Students()->NumberOfRowsInSection(0), static_cast<int>(before + 1));
  bool listed = false;
  for (const ZStudentObj& s : Students()->GetStudents()) listed = listed || s.userId == newcomer.userId;
  EXPECT_TRUE(listed);
}

TEST_F(ClassPageTest, AChangedClassListIsReloadedAndItsFirstClassShown) {
  OpenPage();
  const std::size_t before = GetCachedClassCount();
  ClassRecord extra;
  extra.classId = 88002;
  extra.className = "兴趣班";
  // Added to the cache only, with no service call; the message below makes the page rebuild from
  // the cache.
  AddCachedClass(MakeClassCacheEntry(extra));
  win::SendMessage(window_->GetHWND(), ZClassPage::kMsgClassListChanged, 0, 0);
  driver_->Pump();
  EXPECT_EQ(List()->GetFixedHeight(), static_cast<int>(before + 1) * ZClassCell::kRowHeight);
  EXPECT_EQ(ClassOptions().size(), before + 1);
  ClassRecord first;
  ASSERT_TRUE(GetCachedClassAt(0, first));
  EXPECT_EQ(Panel()->GetClassId(), first.classId);

  ClearClassCache();
  // With the cache emptied, the same message collapses the list and brings the empty page back.
  win::SendMessage(window_->GetHWND(), ZClassPage::kMsgClassListChanged, 0, 0);
  driver_->Pump();
  EXPECT_EQ(List()->GetFixedHeight(), 0);
  EXPECT_TRUE(EmptyPage()->IsVisible());
}

// ---- deleting a student -----------------------------------------------------------

TEST_F(ClassPageTest, DeletingAStudentAsksForTheCodeAndFollowsTheServicesAnswer) {
  OpenPage();
  const std::int32_t classId = Panel()->GetClassId();
  struct Case {
    const char* what;
    UINT confirmation;
    bool refused;
    const char* toast;  // nullptr: none
    bool removed;
  };
  // The cases run in this order on one page, so the first two leave the list as it was and only
  // the last one removes the front student.
  const Case cases[] = {
      {"cancelled", 2, false, nullptr, false},
      {"refused by the service", 1, true, "删除失败", false},
      {"confirmed", 1, false, "删除成功", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.toasts.clear();
    log_.deleteQuestions.clear();
    // 1 confirms the deletion and 2 cancels it.
    log_.deleteAnswers = {c.confirmation};
    if (c.refused) {
      // The refusal is queued before ForgetRequests, so the case counts on that call forgetting
      // recorded requests while keeping queued answers.
      ASSERT_TRUE(service_.QueueCannedAnswer(kKickOutPath, 200, kRefusal));
    }
    ASSERT_TRUE(service_.ForgetRequests());
    const ZStudentObj student = Students()->GetStudents().front();
    const std::size_t before = GetCachedStudentCount(classId);

    std::vector<CControlUI*> buttons = StudentRowsNamed(ZStudentCell::kDeleteName);
    ASSERT_FALSE(buttons.empty());
    ASSERT_TRUE(driver_->Click(Centre(buttons.front())));
    driver_->Pump();

    EXPECT_EQ(log_.deleteQuestions, std::vector<std::string>{"确定删除该学生:" + student.userName + "吗？"});
    EXPECT_EQ(log_.toasts, c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
    // The service is called only after the code was confirmed.
    EXPECT_EQ(service_.RequestsTo(kKickOutPath).size(), c.confirmation == 1 ? 1u : 0u);
    EXPECT_EQ(GetCachedStudentCount(classId), c.removed ? before - 1 : before);
    ZStudentObj still;
    // FindClassStudent returns 1 while the student is in the class and 0 once removed.
    EXPECT_EQ(GetUserObj().FindClassStudent(classId, student.userId, still), c.removed ? 0 : 1);
    EXPECT_EQ(Students()->GetStudents().front().userId == student.userId, !c.removed);
    EXPECT_EQ(Students()->NumberOfRowsInSection(0), static_cast<int>(GetCachedStudentCount(classId)));
  }
}

// ---- export ----------------------------------------------------------------------

class ClassExportTest : public ClassPageTest {
 protected:
  // Exports the shown class with the dialog answering `path`; the cells
  // xlrd reads, or null when the file is not there.
  void Export(const std::string& path, std::vector<desktop::FileDialogRequest>* requests = nullptr) {
    // The script answers the save dialog with path for as long as it lives, so later dialogs in
    // the case are not answered by it.
    desktop::FileDialogScript script({desktop::FileDialogAnswer::Choose(path)});
    EXPECT_TRUE(driver_->Click(ZClassDetailShowPanle::kExportButton));
    driver_->Pump();
    // The requests are copied out before the script goes out of scope at the end of the function.
    if (requests) *requests = script.Requests();
  }

  static Json::Value ReadBack(const std::string& path) {
    // The reader's result is keyed by path. Anything other than an object, such as a failed read,
    // yields a null value, and the callers' isMember checks then fail.
    Json::Value all = xls_test::ReadWithPython("cells", {path});
    return all.isObject() ? all[path] : Json::Value();
  }

};

// Each block is 20 rows by 5 columns, placed side by side. Row 0 holds the title and row 1 the
// headers; students start at row 2.
TEST_F(ClassExportTest, FortyFiveStudentsFillThreeBlocksOfTwentySideBySide) {
  OpenPage();
  Panel()->ShowClass(kOtherTeachersClass);
  std::vector<ZStudentObj> students;
  ASSERT_EQ(GetUserObj().CopyClassStudents(students, kOtherTeachersClass), 1);
  ASSERT_EQ(students.size(), 45u);
  const std::string folder = testenv::MakeTempDir("export");
  const std::string path = folder + "/初一五班.xls";
  std::vector<desktop::FileDialogRequest> requests;
  Export(path, &requests);

  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, desktop::FileDialogKind::kSave);
  EXPECT_EQ(requests[0].defaultName, "初一(5)班学生名单");
  EXPECT_EQ(requests[0].defaultExtension, "xls");
  EXPECT_EQ(requests[0].filters, (std::vector<desktop::FileFilter>{{"Excel表格 (*.xls)", "*.xls"}}));
  EXPECT_EQ(log_.notices, std::vector<std::string>{"导出Excel成功"});

  const Json::Value book = ReadBack(path);
  ASSERT_TRUE(book.isMember("sheets")) << book.toStyledString();
  const Json::Value& sheet = book["sheets"][0];
  EXPECT_EQ(sheet["name"].asString(), "初一(5)班学生名单");
  // Index 3 of a cell is its value and index 2 its type.
  EXPECT_EQ(CellAt(sheet, 0, 0)[3].asString(), "初一(5)班学生名单");
  const char* headers[] = {"序号", "账号", "学生姓名", "试用的服务", "已开通的服务"};
  for (int block = 0; block < 3; ++block) {
    for (int c = 0; c < 5; ++c) {
      SCOPED_TRACE(std::to_string(block) + "/" + std::to_string(c));
      const Json::Value header = CellAt(sheet, 1, block * 5 + c);
      EXPECT_EQ(header[2].asString(), "text");
      EXPECT_EQ(header[3].asString(), headers[c]);
    }
  }
  for (std::size_t i = 0; i < students.size(); ++i) {
    SCOPED_TRACE(i);
    // Student i goes to row 2 + i % 20 and column (i / 20) * 5. Student 20 lands at row 2, column
    // 5, and student 44, the last, at row 6, column 10.
    const int row = 2 + static_cast<int>(i % 20);
    const int left = static_cast<int>(i / 20) * 5;
    const Json::Value number = CellAt(sheet, row, left);
    EXPECT_EQ(number[2].asString(), "number");
    EXPECT_EQ(number[3].asDouble(), static_cast<double>(i + 1));
    const Json::Value account = CellAt(sheet, row, left + 1);
    EXPECT_EQ(account[2].asString(), "text");
    EXPECT_EQ(account[3].asString(), std::to_string(students[i].userId));
    EXPECT_EQ(CellAt(sheet, row, left + 2)[3].asString(), students[i].userName);
    // Empty service names are not checked, since a blank cell may not read back as an empty
    // string.
    if (!students[i].trialServiceNames.empty()) {
      EXPECT_EQ(CellAt(sheet, row, left + 3)[3].asString(), students[i].trialServiceNames);
    }
    if (!students[i].openedServiceNames.empty()) {
      EXPECT_EQ(CellAt(sheet, row, left + 4)[3].asString(), students[i].openedServiceNames);
    }
  }
  // Row 7, column 10 would hold a 46th student.
  EXPECT_TRUE(CellAt(sheet, 7, 10).isNull()) << "the third block ends with the 45th student";
  EXPECT_TRUE(CellAt(sheet, 1, 15).isNull()) << "no fourth block";
}

TEST_F(ClassExportTest, AnExistingFileIsReplacedOnlyWhenTheTeacherSaysYes) {
  OpenPage();
  // The shared check decides the answer to the replace question and runs the export through the
  // button click given here.
  EXPECT_TRUE(xls_test::AsksBeforeReplacing(testenv::MakeTempDir("export"), [this] {
    EXPECT_TRUE(driver_->Click(ZClassDetailShowPanle::kExportButton));
    driver_->Pump();
  }));
}

TEST_F(ClassExportTest, TheChosenNameKeepsItsEndingOrGetsXls) {
  OpenPage();
  const std::string folder = testenv::MakeTempDir("export");
  struct Case {
    std::string chosen;
    std::string written;
  };
  // An ending matching .xls in any case is kept. No ending gets .xls added, and .xlsx counts as a
  // foreign ending, so .xls is appended after it.
  const Case cases[] = {
      {folder + "/名单.XLS", folder + "/名单.XLS"},
      {folder + "/名单", folder + "/名单.xls"},
      {folder + "/名单.xlsx", folder + "/名单.xlsx.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    log_.notices.clear();
    Export(c.chosen);
    EXPECT_EQ(log_.notices, std::vector<std::string>{"导出Excel成功"});
    EXPECT_TRUE(std::filesystem::exists(c.written));
    EXPECT_TRUE(ReadBack(c.written).isMember("sheets"));
  }
  // The upper-case ending is not doubled.
  EXPECT_FALSE(std::filesystem::exists(folder + "/名单.XLS.xls"));
}

TEST_F(ClassExportTest, ASheetNameThatSheetsCannotHoldIsCleanedWhileTheTitleStaysWhole) {
  OpenPage();
  ClassRecord odd;
  odd.classId = 88003;
  odd.className = "[实验]英语阅读与写作提高班/周末下午第二期综合训练";
  odd.adminUserId = demo::kTeacherUserId;
  // The class goes into both the user object and the cache, as a real class would.
  ASSERT_EQ(GetUserObj().AppendClassObj(odd), 1);
  AddCachedClass(MakeClassCacheEntry(odd));
  AddCachedStudent(odd.classId, demo::kFirstStudentUserId);  // the export button wants a student
  Panel()->ShowClass(odd.classId);
  const std::string folder = testenv::MakeTempDir("export");
  std::vector<desktop::FileDialogRequest> requests;
  Export(folder + "/odd.xls", &requests);
  ASSERT_EQ(requests.size(), 1u);
  // The dialog's default name is derived from the class name but drops the slash.
  EXPECT_EQ(requests[0].defaultName.find('/'), std::string::npos);
  EXPECT_EQ(log_.notices, std::vector<std::string>{"导出Excel成功"});

  const std::string title = odd.className + "学生名单";
  const Json::Value book = ReadBack(folder + "/odd.xls");
  ASSERT_TRUE(book.isMember("sheets")) << book.toStyledString();
  const std::string sheetName = book["sheets"][0]["name"].asString();
  EXPECT_EQ(sheetName.find('['), std::string::npos);
  EXPECT_EQ(sheetName.find('/'), std::string::npos);
  // Counts UTF-8 characters by counting bytes that are not continuation bytes (10xxxxxx): "班" is
  // three bytes but counts once. The string is used only for its size.
  std::u32string units;
  for (std::size_t i = 0; i < sheetName.size(); ++i)
    if ((static_cast<unsigned char>(sheetName[i]) & 0xC0) != 0x80) units.push_back(U'x');
  EXPECT_LE(units.size(), 31u);
  EXPECT_FALSE(sheetName.empty());
  // The title cell keeps the whole class name, brackets and slash included, even though the sheet
  // name was cut.
  EXPECT_EQ(CellAt(book["sheets"][0], 0, 0)[3].asString(), title);
}

TEST_F(ClassExportTest, AMissingFolderFailsWithTheFailureNotice) {
  OpenPage();
  const std::string folder = testenv::MakeTempDir("export") + "/没有这个文件夹";
  // The chosen folder does not exist, so the write fails. The export must report failure and must
  // not create the folder.
  Export(folder + "/名单.xls");
  EXPECT_EQ(log_.notices, std::vector<std::string>{"导出Excel失败"});
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(ClassExportTest, ACancelledDialogWritesNothingAndTheButtonFollowsTheStudents) {
  OpenPage();
  {
    desktop::FileDialogScript script;  // no answer: cancelled
    ASSERT_TRUE(driver_->Click(ZClassDetailShowPanle::kExportButton));
    driver_->Pump();
    EXPECT_EQ(script.Requests().size(), 1u);
  }
  EXPECT_TRUE(log_.notices.empty());
  ClassRecord empty;
  empty.classId = 88004;
  empty.className = "空班";
  // The class has no cached students, so the export button is disabled.
  AddCachedClass(MakeClassCacheEntry(empty));
  Panel()->ShowClass(empty.classId);
  EXPECT_FALSE(driver_->Find(ZClassDetailShowPanle::kExportButton)->IsEnabled());
}

// ---- reload -----------------------------------------------------------------------

TEST_F(ClassPageTest, ReloadFetchesTheMembersOnTheWorkerAndRebuildsTheList) {
  OpenPage();
  const std::int32_t classId = Panel()->GetClassId();
  ASSERT_TRUE(service_.ForgetRequests());
  ASSERT_TRUE(driver_->Click(ZClassDetailShowPanle::kReloadButton));
  // Right after the click the button is disabled and the loading overlay is shown, so the fetch
  // runs on the worker while the click has already returned.
  EXPECT_FALSE(driver_->Find(ZClassDetailShowPanle::kReloadButton)->IsEnabled());
  EXPECT_TRUE(Panel()->GetLoadingPage()->IsVisible());
  // The button comes back enabled only once the worker's result has been applied, so that marks
  // the end of the reload.
  ASSERT_TRUE(win::PumpMessagesUntil(
      [&] { return driver_->Find(ZClassDetailShowPanle::kReloadButton)->IsEnabled(); }, 30000));
  EXPECT_FALSE(Panel()->GetLoadingPage()->IsVisible());
  const auto requests = service_.RequestsTo("/v4/relation/class/get_members");
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().params.at("_classId"), std::to_string(classId)) << "the request carried the class id";
  EXPECT_EQ(Students()->NumberOfRowsInSection(0), static_cast<int>(GetCachedStudentCount(classId)));
}

// ---- the modify window -----------------------------------------------------------

class ModifyClassTest : public ClassPageTest {
 protected:
  // A class of the teacher's first school in the second grade the school's
  // stages offer, as the cache holds it.
  static constexpr std::int32_t kClassId = 88010;

  // Needs at least three grades, because the class starts in grade index 1 and a case moves it to
  // index 2.
  void SetUp() override {
    ClassPageTest::SetUp();
    std::vector<SchoolRecord> schools;
    GetUserObj().GetSchoolList(schools);
    ASSERT_FALSE(schools.empty());
    school_ = schools.front();
    grades_ = BuildGradeList(school_.period);
    ASSERT_GE(grades_.size(), 3u) << "period " << school_.period;
    ClassRecord record;
    record.classId = kClassId;
    record.classType = 6;
    record.className = "三年级(3)班";
    record.schoolId = school_.schoolId;
    record.gradeId = grades_[1].gradeId;
    record.adminUserId = demo::kTeacherUserId;
    AddCachedClass(MakeClassCacheEntry(record));
  }

  SchoolRecord school_;
  std::vector<GradeItem> grades_;

  // The dialog is shown modelessly and driven first. Cases that need its result call ShowModal
  // afterwards, with a click already posted to run inside the modal loop.
  std::unique_ptr<WindowDriver> Open(ModifyClassInfo& window) {
    EXPECT_TRUE(window.Create(nullptr, "", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0));
    window.ShowWindow(true, true);
    auto driver = std::make_unique<WindowDriver>(window);
    driver->Pump();
    // Switches the toast thread check to the dialog's manager.
    log_.manager = &driver->Manager();
    return driver;
  }

  // Select-all and Delete clear the edit before typing. Taking focus away afterwards is what
  // brings the hint back when the text is empty, as the empty case checks.
  static void TypeName(WindowDriver& driver, const std::string& text) {
    ASSERT_TRUE(driver.Click(ModifyClassInfo::kNameEdit));
    driver.Find<CEditUI>(ModifyClassInfo::kNameEdit)->SetSelAll();
    driver.Key(VK_DELETE);
    driver.Type(text);
    driver.Manager().SetFocus(nullptr);
  }
};

TEST(ClassNameCheck, NamesOfDigitsLettersHanziAndBracketsUpToTwentyCharacters) {
  const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
  struct Case {
    std::string name;
    ClassNameCheck expected;
  };
  // The first problem met in reading order decides the result. In "!" followed by twenty
  // characters, the "!" comes first, so the name is invalid. In twenty characters, "一" and "!",
  // the 21st character comes first, so it is too long. The hint text counts as empty.
  const Case cases[] = {
      {"", ClassNameCheck::kEmpty},
      {"请输入班级名称", ClassNameCheck::kEmpty},
      {"三年级(2)班", ClassNameCheck::kOk},
      {"Class 1", ClassNameCheck::kInvalid},
      {"[A]{b}（一）【二】", ClassNameCheck::kOk},
      {twenty, ClassNameCheck::kOk},
      {twenty + "一", ClassNameCheck::kTooLong},
      {"!" + twenty + "三四五六", ClassNameCheck::kInvalid},
      {twenty + "一!" + "三四五", ClassNameCheck::kTooLong},
      {"班级-1", ClassNameCheck::kInvalid},
      {"\xE4\xB8", ClassNameCheck::kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckClassName(c.name), c.expected);
  }
}

TEST_F(ModifyClassTest, BadNamesShowTheirTipAndSendNothing) {
  ModifyClassInfo window(kClassId);
  auto driver = Open(window);
  const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
  struct Case {
    std::string typed;
    const char* tip;
  };
  const Case cases[] = {
      {twenty + "一", "您最多可以输入20个字"},
      {"!" + twenty + "三四五六", "班级名称仅支持输入汉字、字母、数字和括号!"},
      {twenty + "一!三四五", "您最多可以输入20个字"},
      {"", "班级名称不能为空"},
      {"a b", "班级名称仅支持输入汉字、字母、数字和括号!"},
  };
  ASSERT_TRUE(service_.ForgetRequests());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TypeName(*driver, c.typed);
    if (c.typed.empty()) {
      EXPECT_EQ(driver->Find(ModifyClassInfo::kNameEdit)->GetText(), ModifyClassInfo::kHint) << "the hint is back";
    }
    // The window is not modal here, so the click is handled directly and the tip can be checked at
    // once.
    ASSERT_TRUE(driver->Click(ModifyClassInfo::kOkButton));
    EXPECT_TRUE(driver->Find(ModifyClassInfo::kErrorTip)->IsVisible());
    EXPECT_EQ(driver->Find(ModifyClassInfo::kErrorText)->GetText(), c.tip);
    ASSERT_TRUE(driver->Click(ModifyClassInfo::kNameEdit));
    EXPECT_FALSE(driver->Find(ModifyClassInfo::kErrorTip)->IsVisible()) << "focus hides the tip";
  }
  // No bad name ever reaches the service, and no notice is shown.
  EXPECT_TRUE(service_.RequestsTo(kUpdatePath).empty());
  EXPECT_TRUE(log_.notices.empty());
}

TEST_F(ModifyClassTest, TheWindowShowsTheClassAndItsSchoolsGrades) {
  ModifyClassInfo window(kClassId);
  auto driver = Open(window);
  EXPECT_EQ(driver->Find(ModifyClassInfo::kSchoolLabel)->GetText(), school_.schoolName);
  EXPECT_EQ(driver->Find(ModifyClassInfo::kNameEdit)->GetText(), "三年级(3)班");
  auto* combo = driver->Find<CComboUI>(ModifyClassInfo::kCombo);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetCount(), static_cast<int>(grades_.size()));
  // The combo shows the school's grades, with the class's grade (index 1) selected.
  EXPECT_EQ(combo->GetText(), grades_[1].gradeName);
  ASSERT_NE(window.GetSelectedGrade(), nullptr);
  EXPECT_EQ(*window.GetSelectedGrade(), grades_[1]);
}

TEST_F(ModifyClassTest, OkWithoutChangesClosesWith2AndAsksNothing) {
  ModifyClassInfo window(kClassId);
  auto driver = Open(window);
  ASSERT_TRUE(service_.ForgetRequests());
  // Posted before ShowModal, so the click runs inside the modal loop. Without any change, OK
  // closes with 2 and never calls the service.
  driver->PostClick(ModifyClassInfo::kOkButton);
  EXPECT_EQ(window.ShowModal(), 2u);
  EXPECT_TRUE(service_.RequestsTo(kUpdatePath).empty());
  EXPECT_TRUE(log_.notices.empty());
}

TEST_F(ModifyClassTest, ANewGradeIsSentAndTheWindowClosesWith1) {
  ModifyClassInfo window(kClassId);
  auto driver = Open(window);
  auto* combo = driver->Find<CComboUI>(ModifyClassInfo::kCombo);
  ASSERT_TRUE(combo->SelectItem(2));
  // Selecting index 2 moves the class to the next grade, which GetSelectedGrade reports at once.
  driver->Pump();
  ASSERT_EQ(*window.GetSelectedGrade(), grades_[2]);
  ASSERT_TRUE(service_.ForgetRequests());
  // The stand-in keeps its own grade numbers; the program's are accepted here.
  ASSERT_TRUE(service_.QueueCannedAnswer(kUpdatePath, 200, kSuccess));
  driver->PostClick(ModifyClassInfo::kOkButton);
  EXPECT_EQ(window.ShowModal(), 1u);
  const auto requests = service_.RequestsTo(kUpdatePath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].params.at("classId"), std::to_string(kClassId));
  EXPECT_EQ(requests[0].params.at("gradeId"), std::to_string(grades_[2].gradeId));
  EXPECT_EQ(requests[0].params.at("periodId"), std::to_string(grades_[2].period));
  EXPECT_EQ(requests[0].params.at("classAliasName"), "三年级(3)班");
  EXPECT_EQ(log_.notices, std::vector<std::string>{"班级信息修改成功！"});
}

TEST_F(ModifyClassTest, ARefusedChangeStaysOpenWithTheFailureNotice) {
  ModifyClassInfo window(kClassId);
  auto driver = Open(window);
  TypeName(*driver, "三年级(4)班");
  // The refusal keeps the window open with the typed name. Cancel, posted before ShowModal, then
  // closes it with 2.
  ASSERT_TRUE(service_.QueueCannedAnswer(kUpdatePath, 200, kRefusal));
  ASSERT_TRUE(driver->Click(ModifyClassInfo::kOkButton));
  driver->Pump();
  EXPECT_EQ(log_.notices, std::vector<std::string>{"班级信息修改失败，请再次修改！"});
  EXPECT_EQ(driver->Find(ModifyClassInfo::kNameEdit)->GetText(), "三年级(4)班") << "the entry stays";
  driver->PostClick(ModifyClassInfo::kCancelButton);
  EXPECT_EQ(window.ShowModal(), 2u) << "the window was still open";
}

// ---- the delete confirmation --------------------------------------------------------

class DelStudentTest : public ClassPageTest {
 protected:
  std::unique_ptr<WindowDriver> Open(CDelStuentWnd& window) {
    EXPECT_TRUE(window.Create(nullptr, "", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0));
    window.ShowWindow(true, true);
    auto driver = std::make_unique<WindowDriver>(window);
    driver->Pump();
    return driver;
  }
  // Types into the edit and presses the key or button inside the window's
  // modal loop; the loop's result.
  UINT Answer(CDelStuentWnd& window, WindowDriver& driver, const std::string& typed, bool enter) {
    // The typing runs as a posted task, so it happens inside the modal loop that ShowModal starts
    // below.
    win::PostTask(window.GetHWND(), [&] {
      driver.Click(CDelStuentWnd::kEditName);
      driver.Type(typed);
      if (enter) {
        driver.Key(VK_RETURN);
      } else {
        driver.Click(CDelStuentWnd::kOkName);
      }
      // Cancel, should the window still be open once the press was handled.
      const HWND hwnd = window.GetHWND();
      // Cancel is posted only after the press was handled, and clicked only if the same window is
      // still open. A refused code therefore ends the loop with 2 instead of leaving it waiting.
      win::PostTask(hwnd, [&window, &driver, hwnd] {
        if (win::IsWindow(hwnd) && window.GetHWND() == hwnd) driver.PostClick(CDelStuentWnd::kCancelName);
      });
    });
    return window.ShowModal();
  }
};

TEST_F(DelStudentTest, TheCodeIsFourDigitsFrom1000To9998) {
  const unsigned draws[] = {0u, 1u, 8998u, 8999u, 9000u, 123456u, 4294967295u};
  for (unsigned r : draws) {
    SCOPED_TRACE(r);
    CDelStuentWnd window([r] { return r; });
    auto driver = Open(window);
    const std::string code = window.GetCode();
    // The code is r % 8999 + 1000. So 0 gives 1000, 8998 gives 9998, 8999 wraps back to 1000 and
    // 9000 gives 1001. The code therefore never reaches 9999.
    EXPECT_EQ(code, std::to_string(r % 8999u + 1000u));
    ASSERT_EQ(code.size(), 4u);
    EXPECT_GE(std::stoi(code), 1000);
    EXPECT_LE(std::stoi(code), 9998);
  }
  // CodeFor is the same formula without a window.
  EXPECT_EQ(CDelStuentWnd::CodeFor(8998u), 9998);
  EXPECT_EQ(CDelStuentWnd::CodeFor(8999u), 1000);
}

TEST_F(DelStudentTest, TheShownCodeOrTheMasterCodeConfirmsAndOthersAreRefused) {
  struct Case {
    const char* what;
    std::string typed;  // "=" types the shown code
    bool enter;
    UINT result;
    std::vector<std::string> toasts;
  };
  // Since no drawn code can be 9999, that entry is always wrong.
  const Case cases[] = {
      {"the shown code with OK", "=", false, 1, {}},
      {"the shown code with Enter", "=", true, 1, {}},
      {"the master code", CDelStuentWnd::kMasterCode, false, 1, {}},
      {"the master code with Enter", CDelStuentWnd::kMasterCode, true, 1, {}},
      {"nothing typed", "", false, 2, {"请输入验证码"}},
      {"nothing typed, Enter", "", true, 2, {"请输入验证码"}},
      {"a wrong code", "9999", false, 2, {"验证码不正确"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.toasts.clear();
    CDelStuentWnd window([] { return 4321u; });  // code 5321
    auto driver = Open(window);
    // "=" stands for whatever code the window drew, here 5321.
    const std::string typed = c.typed == "=" ? window.GetCode() : c.typed;
    EXPECT_EQ(Answer(window, *driver, typed, c.enter), c.result);
    EXPECT_EQ(log_.toasts, c.toasts);
  }
}

// ---- another process ---------------------------------------------------------------

// class_page_peer, which posts and sends to the window of a class and title.
class Peer : public testenv::PeerProcess {
 public:
  // Starts class_page_peer from the test executable's directory with the class and title it
  // searches for.
  Peer(const std::string& cls, const std::string& title)
      : PeerProcess({testenv::ExecutableDir() + "/class_page_peer", cls, title}) {}
  // Answers messages sent to this thread while it waits: the peer sends.
  int Wait() {
    // Stays -1 when the peer has not ended within 30 s.
    int code = -1;
    // The peer's SendMessageTimeout waits for this thread to answer; a wait that did not pump
    // would let each send time out after 5 s.
    win::PumpMessagesUntil([&] { return HasEnded(code); }, 30000);
    return code;
  }
};

// Records which of the main window's messages came from another process.
class OriginRecorder : public IMessageFilterUI {
 public:
  // Returns 0 without touching the handled flag, so it only watches and never stops a message.
  LRESULT MessageHandler(UINT msg, WPARAM, LPARAM, bool&) override {
    if (msg == ZClassPage::kMsgClassCreated || msg == ZClassPage::kMsgClassListChanged)
      seen.push_back({msg, win::CurrentMessageFromOtherProcess()});
    return 0;
  }
  std::vector<std::pair<UINT, bool>> seen;
};

TEST_F(ClassPageTest, AnotherProcesssClassCreatedIsRefusedAndCountedWhileItsIntegersArrive) {
  OpenPage();
  OriginRecorder recorder;
  // Added after the page: the page has handled each message before. It
  // leaves the window's filters however the case ends: a failed assertion
  // would otherwise leave the window calling a recorder gone with its stack.
  driver_->Manager().AddMessageFilter(&recorder);
  struct RemoveFilter {
    CPaintManagerUI& manager;
    IMessageFilterUI* filter;
    ~RemoveFilter() { manager.RemoveMessageFilter(filter); }
  } removeFilter{driver_->Manager(), &recorder};
  const std::size_t classes = GetCachedClassCount();
  // The counter is process-wide, so only its growth during this case is compared.
  const auto pointersBefore = win::ipc::GetStats().pointerMessagesRefused.load();

  Peer peer(kWindowClass, kWindowClass);
  EXPECT_EQ(peer.Wait(), 0);
  // Waits for both 3027 messages to reach the filter.
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return recorder.seen.size() >= 2; }, 10000));
  win::PumpMessages();
  // The post of 3025 left; its send failed; both 3027 arrived.
  EXPECT_EQ(peer.Output(), "1 0 1 1\n");
  // The post and the send of 3025 were each refused, which adds two to the counter.
  EXPECT_EQ(win::ipc::GetStats().pointerMessagesRefused.load() - pointersBefore, 2u);
  // Neither 3025 reached the window's filters; only the two 3027 messages did, both marked as
  // coming from another process.
  EXPECT_EQ(recorder.seen, (std::vector<std::pair<UINT, bool>>{{ZClassPage::kMsgClassListChanged, true},
                                                               {ZClassPage::kMsgClassListChanged, true}}));
  // The forged pointer added no class.
  EXPECT_EQ(GetCachedClassCount(), classes);

  // This process's own 3025 is its own.
  auto* created = new NewClassRecord;
  created->classId = 88020;
  created->className = "自己的班";
  // A send from this process carries a pointer the page can use, so the class is added and the
  // recorder marks the message as local.
  win::SendMessage(window_->GetHWND(), ZClassPage::kMsgClassCreated, 0, reinterpret_cast<LPARAM>(created));
  EXPECT_EQ(recorder.seen.back(), (std::pair<UINT, bool>{ZClassPage::kMsgClassCreated, false}));
  EXPECT_EQ(GetCachedClassCount(), classes + 1);
}

}  // namespace
