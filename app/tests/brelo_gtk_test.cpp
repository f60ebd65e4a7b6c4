// The program `brelo` end to end on the test's X display in the GTK host,
// against the stand-in service: the demo teacher signs in through the
// sign-in window, the main frame shows each of its six pages, the help menu
// and the site messages (screenshots kept as artifacts); a second start
// brings the frame back from the tray and quits, and at the sign-in window
// brings nothing; a refused token leads through the offline notice to a
// restart that really starts a new instance; the classes and the teacher's
// own page are worked through; online homework is collected, marked in the
// correcting program, uploaded and exported; an export cut by a file-size
// limit fails and the program lives on; a homework is assigned through the wizard
// with words chosen in the real browser host. The program is driven by its
// UI script (BRELO_UI_SCRIPT); the times it prints are shown, not judged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assign/resource_kinds.h"
#include "browser/host/tests/tools_items.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "platform/xls/tests/xls_read_back.h"
#include "service/tests/service_test_support.h"
#include "app/tests/brelo_run.h"
#include "app/tests/frame_test_support.h"
#include "standins/service/demo_data.h"
#include "standins/service/demo_messages_video.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "userdata/tests/signed_in_user_support.h"

namespace {

using namespace std::chrono_literals;

constexpr int kPageCount = 6;
const char* const kOptions[kPageCount] = {"CMainOptUI_布置作业", "CMainOptUI_检查作业", "CMainOptUI_统计报告",
                                          "CMainOptUI_班级管理", "CMainOptUI_我",       "CMainOptUI_拷贝到U盘"};

using brelo_run::MarkOf;
using brelo_run::SignInSteps;
using testenv::ReadFile;

// One run of the program in a fresh folder of this test, the sanitizer's
// settings passed on to it.
class BreloRun : public brelo_run::BreloRun {
 public:
  BreloRun(const std::string& name, const std::string& script,
           std::vector<std::pair<std::string, std::string>> environment = {})
      : brelo_run::BreloRun(testenv::BuildPath(BRELO_PROGRAM), testenv::MakeTempDir(name), script,
                            WithSanitizer(std::move(environment))) {}

 private:
  static std::vector<std::pair<std::string, std::string>> WithSanitizer(
      std::vector<std::pair<std::string, std::string>> environment) {
    for (auto& variable : testenv::ChildSanitizerEnvironment()) environment.push_back(variable);
    return environment;
  }
};

// The steps of an .xls export through GTK's save dialog: the file is
// written and its toast shown by the time the dialog has closed, and the
// toast holds the window's input until it goes.
std::string Exported(const std::string& path) { return "filechooser " + path + "\nwaitgone CAutoMsgBox 10000\n"; }

// The sign-in window of a program other than the one with pid `ended`,
// as a restarted instance shows it; none (a null hwnd) after 30 s.
win::WindowInfo WaitForSignInOfAnotherProcess(int ended) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const win::WindowInfo& window : win::EnumTopLevelWindows()) {
      if (window.className == "ZLoginDlg" && window.visible && window.pid != ended) return window;
    }
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

// Whether the process runs (a zombie has ended).
bool Running(int pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name = stat.rfind(") ");
  return name != std::string::npos && stat.compare(name + 2, 1, "Z") != 0;
}

// Closes the restarted instance's sign-in window and waits until that
// program has ended: left running, it would take the focus from the
// windows of the next test on the display (a menu closes on that). One
// still running after 30 s is killed, and false.
bool CloseAndWaitForEnd(const win::WindowInfo& window) {
  win::PostMessage(window.hwnd, WM_CLOSE, 0, 0);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (Running(window.pid)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(window.pid, SIGKILL);
      return false;
    }
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

class BreloOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "these tests need an X display (Xvfb in CI)";
    ASSERT_TRUE(std::filesystem::exists(testenv::BuildPath(BRELO_PROGRAM))) << testenv::BuildPath(BRELO_PROGRAM);
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    setenv("GDK_GL", "disable", 1);
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
};

TEST_F(BreloOnScreen, SignsInAndShowsEveryPageThenASecondStartBringsItBackFromTheTray) {
  std::string script = SignInSteps() + "sleep 600\nshot ZMainFrameBrelo " + frame_test::ArtifactPath("brelo_page0.png") + "\n";
  for (int i = 1; i < kPageCount; ++i) {
    script += std::string("click ZMainFrameBrelo ") + kOptions[i] + "\nsleep 300\n";
    script += "shot ZMainFrameBrelo " + frame_test::ArtifactPath("brelo_page" + std::to_string(i) + ".png") + "\n";
  }
  // The unread poll runs 10 s after the frame opened; then the button
  // shows the count and the site messages open on it, a row each.
  script += "click ZMainFrameBrelo CMainOptUI_检查作业\nwaittext ZMainFrameBrelo CButtonUI_ZMainFrame_站内信 60000 " +
            std::to_string(standin::demo::kTeacherUnreadSiteMessages) + "\n";
  script += "shot ZMainFrameBrelo " + frame_test::ArtifactPath("brelo_unread.png") + "\n";
  script += "click ZMainFrameBrelo CButtonUI_ZMainFrame_站内信\nwaitcontrol ZMainFrameBrelo delbtn 30000\n";
  script += "shot ZMainFrameBrelo " + frame_test::ArtifactPath("brelo_messages.png") + "\n";
  script += "click ZMainFrameBrelo msgsystemclosebtn\n";
  script += "click ZMainFrameBrelo btnDownMenu\nwait CDownMenu\nsleep 300\n";
  script += "shotscreen " + frame_test::ArtifactPath("brelo_help_menu.png") + "\n";
  // The menu closes as on a switch to another program.
  script += "post CDownMenu 28 0 0\nwaitgone CDownMenu 10000\n";
  // To the tray; a second start brings it back.
  script += "click ZMainFrameBrelo btnClose\nsleep 300\nmark hidden\n";
  script += "wait ZMainFrameBrelo 30000\nmark shown-again\n";
  script += "post ZMainFrameBrelo 2824 0 6\n";  // the help menu's exit

  BreloRun first("first", script);
  ASSERT_TRUE(first.WaitForMark("mainframe-shown")) << first.Output();
  const std::string output = first.Output();
  const long signInPainted = MarkOf(output, "signin-window-painted");
  const long pressed = MarkOf(output, "signin-pressed");
  const long framePainted = MarkOf(output, "mainframe-painted");
  EXPECT_GE(signInPainted, 0);
  EXPECT_GT(framePainted, pressed);
  std::printf("start to sign-in window painted: %ld ms\n", first.MsFromStart("signin-window-painted"));
  std::printf("sign-in pressed to main frame painted: %ld ms\n", framePainted - pressed);
  std::printf("peak memory after sign-in: %ld kB\n", MarkOf(output, "VmHWM"));

  ASSERT_TRUE(first.WaitForMark("hidden", 90s)) << first.Output();
  BreloRun second("second", "");
  EXPECT_EQ(second.WaitForExit(), 0) << "-1: still running after 30 s, or ended by a signal\n" << second.Output();
  ASSERT_TRUE(first.WaitForMark("shown-again", 30s)) << first.Output();
  EXPECT_EQ(first.WaitForExit(), 0) << first.Output();

  for (int i = 0; i < kPageCount; ++i) {
    const std::string picture = frame_test::ArtifactPath("brelo_page" + std::to_string(i) + ".png");
    EXPECT_GT(std::filesystem::file_size(picture), 5000u) << picture;
  }
  for (const char* name : {"brelo_unread.png", "brelo_messages.png", "brelo_help_menu.png"})
    EXPECT_TRUE(std::filesystem::exists(frame_test::ArtifactPath(name))) << name;
}

TEST_F(BreloOnScreen, ASecondStartAtTheSignInWindowBringsNothingAndQuits) {
  BreloRun first("first", "wait ZLoginDlg\nmark signin-window-shown\nsleep 3000\nmark still-there\n"
                          "post ZLoginDlg 16 0 0\n");
  ASSERT_TRUE(first.WaitForMark("signin-window-shown")) << first.Output();
  BreloRun second("second", "");
  EXPECT_EQ(second.WaitForExit(), 0) << "-1: still running after 30 s, or ended by a signal\n" << second.Output();
  ASSERT_TRUE(first.WaitForMark("still-there")) << first.Output();
  EXPECT_EQ(win::FindWindow("ZMainFrameBrelo", nullptr), nullptr);
  EXPECT_EQ(first.WaitForExit(), 0) << first.Output();
}

// What the sign-in window needs is all the program has loaded there: the
// libraries of windows and jobs that come later are opened when first used,
// and GDK has not loaded a GL driver for windows that draw with Cairo.
TEST_F(BreloOnScreen, AtTheSignInWindowOnlyWhatItNeedsIsLoaded) {
  unsetenv("GDK_GL");  // as a teacher starts it
  BreloRun run("maps", "wait ZLoginDlg\npainted ZLoginDlg signin-window-painted\nsleep 30000\n");
  ASSERT_TRUE(run.WaitForMark("signin-window-painted")) << run.Output();
  const std::string maps = ReadFile("/proc/" + std::to_string(run.process().Pid()) + "/maps");
  ASSERT_NE(maps.find("libgtk-3"), std::string::npos) << maps;
  for (const char* library : {"libGLX_mesa", "_dri.so", "libLLVM", "libwebkit", "libjavascriptcore", "libmarksight",
                              "libbrelo_web_engine", "libopencv", "libcurl", "libgsf-", "libgstreamer", "appindicator"}) {
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded at the sign-in window";
  }
}

TEST_F(BreloOnScreen, ARefusedTokenLeadsThroughTheNoticeToANewInstance) {
  const std::string script = SignInSteps() + "mark refuse-now\nwait COfflineNotifyWnd 40000\nsleep 300\n" +
                             "shot COfflineNotifyWnd " + frame_test::ArtifactPath("brelo_offline_notice.png") +
                             "\nclick COfflineNotifyWnd ui_ctrl_btn_offlinenotifywnd_cancel\n";
  BreloRun first("first", script);
  ASSERT_TRUE(first.WaitForMark("refuse-now")) << first.Output();
  // The unread poll 10 s after the frame opened is refused.
  ASSERT_TRUE(service_.ExpireTokens(standin::demo::kTeacherAccount));
  EXPECT_EQ(first.WaitForExit(60'000), 0) << first.Output();

  // The new instance waited for the old one's lock and shows its sign-in.
  const win::WindowInfo restarted = WaitForSignInOfAnotherProcess(first.process().Pid());
  ASSERT_NE(restarted.hwnd, nullptr) << "no new instance showed its sign-in window\n" << first.Output();
  EXPECT_TRUE(CloseAndWaitForEnd(restarted)) << "the new instance did not end when its sign-in window closed";
}

// The class pages as a teacher works them: a class created in a school
// found by a search, a student account made for it, the class's name and
// grade window, a student removed behind the code, and the student list
// saved through GTK's own save dialog.
TEST_F(BreloOnScreen, ManagesClassesFromCreationToTheExportedStudentList) {
  const std::string folder = testenv::MakeTempDir("export");
  const std::string exported = folder + "/学生名单 导出.xls";
  const auto shot = [](const std::string& window, const std::string& name) {
    return "sleep 500\nshot " + window + " " + frame_test::ArtifactPath(name) + "\n";
  };
  std::string script = SignInSteps() + "click ZMainFrameBrelo CMainOptUI_班级管理\n" +
                       shot("ZMainFrameBrelo", "brelo_classes.png");
  // Creating a class in a school found by a search.
  script += "click ZMainFrameBrelo CButtonUI_ZClassPage_创建班级\nwait CAddClassWnd\n" +
            shot("CAddClassWnd", "brelo_create_class.png");
  script += "click CAddClassWnd CButtonUI_CAddClassWnd_选择学校\nsleep 400\n"
            "type CAddClassWnd EditName_SearchSchool_搜索学校 北京东路\n"
            "click CAddClassWnd BtnName_SearchSchool_搜索学校\n"
            "waitcontrol CAddClassWnd BtnName_listview_schoolmember_element_学校 30000\n" +
            shot("CAddClassWnd", "brelo_create_class_search.png");
  script += "click CAddClassWnd BtnName_listview_schoolmember_element_学校\nsleep 400\n"
            "type CAddClassWnd CEditUI_CAddClassWnd_班级名 三年级(5)班\n"
            "click CAddClassWnd BtnName_CreateSchoolOKBtn_确定按钮\nwaittext CAddClassWnd * 60000 创建成功\n" +
            shot("CAddClassWnd", "brelo_create_class_done.png") + "click CAddClassWnd btnClose\n" +
            shot("ZMainFrameBrelo", "brelo_classes_created.png");
  // A new student account for the class shown.
  script += "click ZMainFrameBrelo CButtonUI_ZClassDetailShowPanle_添加学生\nwait CClassAddMemberWnd\n"
            "click CClassAddMemberWnd COptionUI_CClassAddMemberWnd_新建账号\n"
            "type CClassAddMemberWnd EditName_CClassAddMemberWnd_学生名输入框 林小雨\n"
            "click CClassAddMemberWnd CButtonUI_CClassAddMemberWnd_确定创建学生账号\n"
            "waitcontrol CClassAddMemberWnd CButtonUI_CClassAddMemberWnd_查看学生列表 30000\n" +
            shot("CClassAddMemberWnd", "brelo_add_student.png") +
            "click CClassAddMemberWnd CButtonUI_CClassAddMemberWnd_查看学生列表\n" +
            shot("ZMainFrameBrelo", "brelo_class_with_student.png");
  // The class's name and grade.
  script += "click ZMainFrameBrelo CButtonUI_ZClassDetailShowPanle_修改班级信息\nwait DlgModifyClassInfo\n" +
            shot("DlgModifyClassInfo", "brelo_modify_class.png") +
            "click DlgModifyClassInfo mdclassnamecanclebtn\nwaitgone DlgModifyClassInfo 10000\n";
  // Removing the student behind the code; the master code confirms.
  script += "click ZMainFrameBrelo CButtonUI_ZStudentListView_删除\nwait CDelStuentWnd\n" +
            shot("CDelStuentWnd", "brelo_delete_student.png") +
            "type CDelStuentWnd ui_edit_pverrifyedit 0382\nclick CDelStuentWnd ui_pbtnok\n" +
            shot("ZMainFrameBrelo", "brelo_student_deleted.png");
  // The student list through GTK's save dialog, once the removal's toast,
  // which holds the frame's input, has gone.
  script += "waitgone CMessageWnd 10000\nclick ZMainFrameBrelo CButtonUI_ZClassDetailShowPanle_导出学生名单\n"
            "shotdialog " + frame_test::ArtifactPath("brelo_export_dialog.png") + "\n" + Exported(exported) +
            "mark exported\npost ZMainFrameBrelo 2824 0 6\n";

  BreloRun run("classes", script);
  ASSERT_TRUE(run.WaitForMark("exported", 180s)) << run.Output();
  EXPECT_EQ(run.WaitForExit(), 0) << run.Output();

  // A compound file whose one sheet the spreadsheet reader opens.
  const std::string bytes = ReadFile(exported);
  ASSERT_GE(bytes.size(), 4096u) << exported;
  EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  for (const char* name : {"brelo_classes.png", "brelo_create_class_search.png", "brelo_create_class_done.png",
                           "brelo_add_student.png", "brelo_modify_class.png", "brelo_delete_student.png",
                           "brelo_export_dialog.png"})
    EXPECT_GT(std::filesystem::file_size(frame_test::ArtifactPath(name)), 3000u) << name;
}

// A file-size limit met by an export (set on the running program once the
// classes page shows): the teacher gets the export's toast, which with the
// old bytes still in place can only be "导出Excel失败"; the session goes on
// to its normal end, and no temporary is left beside the file.
TEST_F(BreloOnScreen, AnExportCutByTheFileSizeLimitFailsAndTheProgramLivesOn) {
  const std::string folder = testenv::MakeTempDir("limit");
  const std::string exported = folder + "/学生名单.xls";
  const std::string kOld = "the list exported last week";
  testenv::WriteFile(exported, kOld);
  std::string script = SignInSteps() + "click ZMainFrameBrelo CMainOptUI_班级管理\nsleep 1000\nmark limit-now\n";
  script += "waitother FileSizeLimitSet 30000\n"
            "click ZMainFrameBrelo CButtonUI_ZClassDetailShowPanle_导出学生名单\nsleep 1500\n"
            "filechooser " + exported + "\nwait CAutoMsgBox\nmark told\n"
            "waitgone CAutoMsgBox\nsleep 500\npost ZMainFrameBrelo 2824 0 6\n";

  // GSettings in memory: dconf's warnings would fill the output file past
  // the limit, and the marks after it would be lost.
  BreloRun run("limit", script, {{"GSETTINGS_BACKEND", "memory"}});
  ASSERT_TRUE(run.WaitForMark("limit-now", 120s)) << run.Output();
  // Far below any workbook, above what the output file will hold; the
  // databases opened at sign-in are past it, so their writes from now on
  // fail as well and must not end the program.
  const rlimit small{2048, RLIM_INFINITY};
  ASSERT_EQ(prlimit(run.process().Pid(), RLIMIT_FSIZE, &small, nullptr), 0) << std::strerror(errno);
  const HWND limitSet = win::CreateMessageWindow({"FileSizeLimitSet", "", nullptr, WS_VISIBLE, 0},
                                                 [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  ASSERT_TRUE(run.WaitForMark("told", 60s)) << run.Output();
  EXPECT_EQ(run.WaitForExit(), 0) << "-1: still running, or ended by a signal\n" << run.Output();
  win::DestroyWindow(limitSet);

  EXPECT_EQ(ReadFile(exported), kOld);
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"学生名单.xls"});
}

// Online homework as a teacher checks it: demo students hand work in, the
// teacher collects the newest homework's first class, opens its
// listening-speaking item, marks the first answer of a student in the
// correcting program (worked by its script: 3.5 points, "correct", 完成),
// uploads that student's score and exports the table through GTK's save
// dialog.
TEST_F(BreloOnScreen, ChecksOnlineHomeworkFromCollectionToTheExportedScores) {
  ASSERT_EQ(service_.SimulateHandIns(), 0);
  const std::string folder = testenv::MakeTempDir("check");
  const std::string exported = folder + "/成绩 导出.xls";
  const std::string gradewellLog = folder + "/gradewell.log";
  const std::string gradewellScript = folder + "/gradewell.txt";
  std::ofstream(gradewellScript) << "score 3.5\nassess 1\nshot " << frame_test::ArtifactPath("brelo_check_gradewell.png")
                                 << "\nfinish\nquit\n";
  const std::string frame = "ZMainFrameBrelo ";
  const auto shot = [&frame](const std::string& name) {
    return "sleep 500\nshot " + frame + frame_test::ArtifactPath(name) + "\n";
  };
  std::string script = SignInSteps() + "click " + frame + "CMainOptUI_检查作业\n";
  script += "waitcontrol " + frame + "CButtonUI_CChildrenElement_接收我布置的作业 30000\n" + shot("brelo_check_list.png");
  // The progress box replaces the actions until the collection has ended.
  script += "click " + frame + "CButtonUI_CChildrenElement_接收我布置的作业\n";
  script += "waitcontrol " + frame + "CButtonUI_CChildrenElement_查看收到的作业 60000\n" +
            shot("brelo_check_collected.png");
  script += "click " + frame + "CButtonUI_CChildrenElement_查看收到的作业\nsleep 1500\n";
  // The item's tooltip has painted by the time of the picture.
  script += "clicktext " + frame + "CListMultilineLableElement_ZTabOnLineWorkPage_作业内容 听说训练\nsleep 1500\n" +
            shot("brelo_check_results.png");
  script += "clicktext " + frame + "CButtonUI_ZDetailOnlineWorkPage_查看学生提交的作业 批阅\n";
  script += "waitother pelioVestraBrowserBrelo 30000\nwaitgone pelioVestraBrowserBrelo 120000\n" +
            shot("brelo_check_marked.png");
  script += "clicktext " + frame + "CButtonUI_CDetailworkelement_单个上传成绩 上传\n";
  script += "waitrow " + frame + "CButtonUI_CDetailworkelement_单个上传成绩 60000 已上传\n" +
            shot("brelo_check_uploaded.png");
  script += "click " + frame + "CButtonUI_ZDetailOnlineWorkPage_导出成绩\n"
            "shotdialog " + frame_test::ArtifactPath("brelo_check_export_dialog.png") + "\n" + Exported(exported) +
            "mark exported\npost ZMainFrameBrelo 2824 0 6\n";

  BreloRun run("check", script, {{"BRELO_GRADEWELL_SCRIPT", gradewellScript}, {"BRELO_GRADEWELL_LOG", gradewellLog}});
  ASSERT_TRUE(run.WaitForMark("exported", 240s)) << run.Output() << ReadFile(gradewellLog);
  EXPECT_EQ(run.WaitForExit(), 0) << run.Output();

  // Gradewell was sent the 完成 notice with the student's new total and was
  // answered that total times 1000 for the student.
  std::istringstream log(ReadFile(gradewellLog));
  std::string line, student, total;
  std::vector<std::string> replies;
  while (std::getline(log, line)) {
    if (line.rfind("send 1 ", 0) == 0) {
      const std::size_t amp = line.find('&');
      student = line.substr(7, amp - 7);
      total = line.substr(amp + 1);
    } else if (line.rfind("score ", 0) == 0) {
      replies.push_back(line.substr(6));
    }
  }
  ASSERT_FALSE(student.empty()) << ReadFile(gradewellLog);
  const long expected = std::lround(std::stod(total) * 1000.0);
  EXPECT_NE(std::find(replies.begin(), replies.end(), student + " " + std::to_string(expected)), replies.end())
      << ReadFile(gradewellLog);

  // The upload reached the service for that student's submission.
  const auto uploads = service_.RequestsTo("/v1/vestrawork/examination/correct_listenspeak");
  ASSERT_EQ(uploads.size(), 1u);

  // The table: the item's sheet, the marked student first with the total.
  const Json::Value files = xls_test::ReadWithPython("cells", {exported});
  ASSERT_TRUE(files.isObject() && files[exported].isMember("sheets")) << files.toStyledString();
  const Json::Value& sheet = files[exported]["sheets"][0];
  EXPECT_EQ(sheet["name"].asString(), "Unit 1 听说训练");
  std::map<std::pair<int, int>, Json::Value> cells;
  for (const Json::Value& cell : sheet["cells"]) cells[{cell[0].asInt(), cell[1].asInt()}] = cell;
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.2f", std::stod(total));
  EXPECT_EQ((cells[{2, 0}][3].asDouble()), 1.0) << sheet.toStyledString();
  EXPECT_EQ((cells[{2, 2}][3].asString()), printed) << sheet.toStyledString();
  EXPECT_TRUE(cells.count({3, 1})) << "every student of the list has a line";
  for (const char* name : {"brelo_check_list.png", "brelo_check_collected.png", "brelo_check_results.png",
                           "brelo_check_marked.png", "brelo_check_uploaded.png", "brelo_check_gradewell.png",
                           "brelo_check_export_dialog.png"})
    EXPECT_GT(std::filesystem::file_size(frame_test::ArtifactPath(name)), 3000u) << name;
}

// The teacher's own page as a teacher works it: a new picture through GTK's
// open dialog, the phone and service windows, and a password change, after
// which the program starts again into a new sign-in window.
// A unit test and a self-study unit checked through their rows, as a
// teacher finds them: the oldest unit test of the first class collected
// from the list's last page, its results opened, a student's cards opened
// on the marking page and closed again; then the first book's first unit
// with new work collected, its listening-speaking resource opened and a
// student's work marked in the correcting program (3.5 points, "correct",
// 完成) and uploaded. Then the reports, which the collected unit test feeds:
// the first class's completion of the last month (all work,
// follow-reading), the unit test's error rates exported through GTK's save
// dialog, and the mastery rates of the first published video work with its
// student table.
TEST_F(BreloOnScreen, ChecksAUnitTestAndASelfStudyChapterThroughTheirRowsThenReadsTheReports) {
  const std::string folder = testenv::MakeTempDir("check-rows");
  const std::string gradewellLog = folder + "/gradewell.log";
  const std::string gradewellScript = folder + "/gradewell.txt";
  std::ofstream(gradewellScript) << "score 3.5\nassess 1\nfinish\nquit\n";
  const std::string frame = "ZMainFrameBrelo ";
  const auto shot = [&frame](const std::string& name) {
    return "sleep 500\nshot " + frame + frame_test::ArtifactPath(name) + "\n";
  };
  std::string script = SignInSteps() + "click " + frame + "CMainOptUI_检查作业\n";
  script += "click " + frame + "COptionUI_ZJobFolderPage_答题卡作业\n";
  // The last page holds the class's oldest tests (52011&7001 the oldest).
  script += "waitcontrol " + frame + "CButtonUI_UnitTestElement_收作业 30000\nclicktext " + frame + "* 末页\n";
  script += "waitcontrol " + frame + "52011&7001 30000\n";
  script += "clickrow " + frame + "CButtonUI_UnitTestElement_收作业 三年级(1)班\n";
  // The row's actions come back with its result once the cards are read.
  script += "waitrow " + frame + "CButtonUI_UnitTestElement_查看 240000 成功收取\n" + shot("brelo_unit_test_collected.png");
  script += "clickrow " + frame + "CButtonUI_UnitTestElement_查看 成功收取\n";
  script += "waitcontrol " + frame + "CButtonUI_CDetailUnitTestElement_批阅 30000\n" + shot("brelo_unit_test_results.png");
  script += "click " + frame + "CButtonUI_CDetailUnitTestElement_批阅\n";
  script += "waitcontrol " + frame + "ui_ctrl_btn_reviewpaperpage_know 30000\nclick " + frame +
            "ui_ctrl_btn_reviewpaperpage_know\n" + shot("brelo_unit_test_marking.png");
  // Closing the marking page leads back to the results it was opened from.
  script += "click " + frame + "ui_ctrl_btn_reviewpaperpage_fullClose\n";
  script += "waitcontrol " + frame + "CButtonUI_CDetailUnitTestElement_批阅 30000\nmark marking-closed\n";
  script += "click " + frame + "CButtonUI_ZDetailUnitTestWorkPage_返回\nclick " + frame + "COptionUI_ZJobFolderPage_自主学习\n";
  script += "waitcontrol " + frame + "CButtonUI_CAutoLearningElement_BookImg 30000\n";
  script += "clickrow " + frame + "CButtonUI_CAutoLearningElement_收作业 Unit 1 Hello!\n";
  script += "waitrow " + frame + "CButtonUI_CAutoLearningElement_查看 60000 成功收取\n" +
            shot("brelo_self_study_collected.png");
  script += "clickrow " + frame + "CButtonUI_CAutoLearningElement_查看 成功收取\n";
  script += "waitcontrol " + frame + "CListMultilineLableElement_ZTabAutoLearningPage_作业接收详情 30000\n";
  // The tab opens on its first resource's results; a choice made before
  // they show would be overtaken by them.
  script += "waitrow " + frame + "CButtonUI_CDetailAutoLearningElement_点评 120000 点评\n";
  script += "clicktext " + frame + "CListMultilineLableElement_ZTabAutoLearningPage_作业接收详情 听说训练\n";
  // A row's 批阅 shows once the resource's stored results are read again.
  script += "waitrow " + frame + "CButtonUI_CDetailAutoLearningElement_批阅/查看 120000 批阅\n" +
            shot("brelo_self_study_results.png");
  script += "clicktext " + frame + "CButtonUI_CDetailAutoLearningElement_批阅/查看 批阅\n";
  script += "waitother pelioVestraBrowserBrelo 30000\nwaitgone pelioVestraBrowserBrelo 120000\n";
  // Only the marked student's row offers 上传, wherever the new score put it.
  script += "clicktext " + frame + "CButtonUI_CDetailAutoLearningElement_上传批阅结果 上传\n";
  script += "waitrow " + frame + "CButtonUI_CDetailAutoLearningElement_上传批阅结果 60000 已上传\n" +
            shot("brelo_self_study_uploaded.png") + "mark uploaded\n";
  const std::string exported = folder + "/作业分析.xls";
  script += "click " + frame + "CMainOptUI_统计报告\n" + shot("brelo_report_completion.png");
  script += "click " + frame + "BTN_RIGHTVIEW\n" + shot("brelo_report_follow_reading.png");
  // The bars grow for twenty ticks of their timer before they stand.
  script += "click " + frame + "COptionUI_ZReportPage_作业分析报告\nsleep 700\n" + shot("brelo_report_analysis.png");
  script += "click " + frame + "CButtonUI_ZJobReportPanle_导出作业分析报表\n" + Exported(exported);
  script += "click " + frame + "COptionUI_ZReportPage_掌握率统计\nsleep 800\nclick " + frame +
            "CButtonUI_ZKnowRatePanel_查看\nsleep 700\n" + shot("brelo_report_mastery.png");
  script += "click " + frame + "COptionUI_ZKnowRatePanel_学生对小题掌握率统计\n" + shot("brelo_report_students.png");
  script += "click " + frame + "CButtonUI_ZKnowRatePanel_返回\nsleep 500\nmark read\npost ZMainFrameBrelo 2824 0 6\n";

  BreloRun run("check-rows", script,
               {{"BRELO_GRADEWELL_SCRIPT", gradewellScript}, {"BRELO_GRADEWELL_LOG", gradewellLog}});
  ASSERT_TRUE(run.WaitForMark("marking-closed", 300s)) << run.Output();
  ASSERT_TRUE(run.WaitForMark("uploaded", 180s)) << run.Output() << ReadFile(gradewellLog);
  ASSERT_TRUE(run.WaitForMark("read", 180s)) << run.Output();
  EXPECT_EQ(run.WaitForExit(), 0) << run.Output();

  // Gradewell marked as self-study (type 1): its 完成 notice named the
  // student, whose new total came back to it, and that score was uploaded.
  const std::string log = ReadFile(gradewellLog);
  EXPECT_NE(log.find("correcttype=1"), std::string::npos) << log;
  const std::size_t notice = log.find("send 4 ");
  ASSERT_NE(notice, std::string::npos) << log;
  const std::string student = log.substr(notice + 7, log.find('&', notice) - notice - 7);
  EXPECT_NE(log.find("score " + student + " "), std::string::npos) << log;
  EXPECT_EQ(service_.RequestsTo("/v1/vestrawork/examination/correct_listenspeak").size(), 1u);
  for (const char* name : {"brelo_unit_test_collected.png", "brelo_unit_test_results.png", "brelo_unit_test_marking.png",
                           "brelo_self_study_collected.png", "brelo_self_study_results.png",
                           "brelo_self_study_uploaded.png", "brelo_report_completion.png",
                           "brelo_report_follow_reading.png", "brelo_report_analysis.png", "brelo_report_mastery.png",
                           "brelo_report_students.png"})
    EXPECT_GT(std::filesystem::file_size(frame_test::ArtifactPath(name)), 3000u) << name;

  // The mastery query asked for the first published work's first resource;
  // the analysis was exported with the highest error rate first.
  EXPECT_EQ(service_.RequestsTo("/v5/vestrawork/getUserVideoWorkAnswers").size(), 1u);
  const Json::Value files = xls_test::ReadWithPython("cells", {exported});
  ASSERT_TRUE(files.isObject() && files[exported].isMember("sheets")) << files.toStyledString();
  std::map<std::pair<int, int>, std::string> texts;
  for (const Json::Value& cell : files[exported]["sheets"][0]["cells"])
    texts[{cell[0].asInt(), cell[1].asInt()}] = cell[3].asString();
  const auto text = [&texts](int row, int column) { return texts[std::make_pair(row, column)]; };
  EXPECT_NE(text(0, 0).find("三年级(1)班分析表"), std::string::npos) << text(0, 0);
  EXPECT_EQ(text(1, 2), "出错率");
  EXPECT_NE(text(2, 2).find('%'), std::string::npos);
}

TEST_F(BreloOnScreen, TheTeachersOwnPageChangesPictureAndPasswordThenStartsAgain) {
  const std::string picture = testenv::MakeTempDir("avatar") + "/我的 头像.png";
  testenv::WriteFile(picture, ReadFile(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/brandRelatedImage/defHead@2x.png")));
  ASSERT_FALSE(ReadFile(picture).empty());
  const auto shot = [](const std::string& window, const std::string& name) {
    return "sleep 500\nshot " + window + " " + frame_test::ArtifactPath(name) + "\n";
  };
  std::string script = SignInSteps();
  script += "click ZMainFrameBrelo CMainOptUI_我\n" + shot("ZMainFrameBrelo", "brelo_me.png");
  script += "click ZMainFrameBrelo CButtonUI_ZUserInfoPage_设置用户头像\n";
  script += "shotdialog " + frame_test::ArtifactPath("brelo_me_open_dialog.png") + "\n";
  script += "filechooser " + picture + "\nsleep 1500\n" + shot("ZMainFrameBrelo", "brelo_me_new_picture.png");
  script += "click ZMainFrameBrelo CButtonUI_ZUserInfoPage_更换绑定手机号码\nwait CUpdateMobileWnd\n" +
            shot("CUpdateMobileWnd", "brelo_me_phone.png") +
            "click CUpdateMobileWnd ui_ctrl_btn_updatemobilewnd_cancel\nwaitgone CUpdateMobileWnd 10000\n";
  script += "click ZMainFrameBrelo CButtonUI_ZUserInfoPage_修改品牌\nwait SelectBrandWnd\n" +
            shot("SelectBrandWnd", "brelo_me_service.png") + "click SelectBrandWnd BrandOk\nwaitgone SelectBrandWnd 10000\n";
  script += "click ZMainFrameBrelo CButtonUI_ZUserInfoPage_修改用户密码\nwait DlgSetPw\n";
  script += std::string("type DlgSetPw editold ") + standin::demo::kTeacherPassword + "\n";
  script += "type DlgSetPw editnew Demo#2027\ntype DlgSetPw editre Demo#2027\n" +
            shot("DlgSetPw", "brelo_me_password.png") + "mark password-typed\nclick DlgSetPw pwokbtn\n";

  BreloRun first("me", script);
  ASSERT_TRUE(first.WaitForMark("password-typed", 120s)) << first.Output();
  EXPECT_EQ(first.WaitForExit(60'000), 0) << first.Output();

  // The new instance waited for the old one's lock and shows its sign-in.
  const win::WindowInfo restarted = WaitForSignInOfAnotherProcess(first.process().Pid());
  ASSERT_NE(restarted.hwnd, nullptr) << "no new instance showed its sign-in window\n" << first.Output();
  EXPECT_TRUE(CloseAndWaitForEnd(restarted)) << "the new instance did not end when its sign-in window closed";

  for (const char* name : {"brelo_me.png", "brelo_me_open_dialog.png", "brelo_me_new_picture.png",
                           "brelo_me_phone.png", "brelo_me_service.png", "brelo_me_password.png"})
    EXPECT_GT(std::filesystem::file_size(frame_test::ArtifactPath(name)), 3000u) << name;
}

// The assignment wizard as a teacher works it: the first class on the
// target page, a book and the word list of its chapter's first section on
// the book page, two words chosen in the real browser host (worked by its
// page script, started with the program's environment), the task page's
// defaults published. The service then lists the homework with the class as
// its receiver and the two words as the word list's chosen sections.
// The browser's web process is not built with the sanitizers, so it cannot
// load the host's extension from a sanitizer build: the walk needs a plain one.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BRELO_GTK_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRELO_GTK_TEST_SANITIZED 1
#endif

TEST_F(BreloOnScreen, AssignsHomeworkWithTwoWordsChosenInTheBrowserHost) {
#ifdef BRELO_GTK_TEST_SANITIZED
  GTEST_SKIP() << "the web process cannot load a sanitized extension";
#endif
  // Ticks the first two words once the list has come; presses 确定 only
  // after the host's picture (taken 1.5 s after the page showed) so that
  // it shows the ticks.
  const std::string pageScript = testenv::MakeTempDir("page") + "/choose.js";
  testenv::WriteFile(pageScript,
                     "(function choose() {\n"
                     "  var items = document.querySelectorAll('.item');\n"
                     "  if (items.length < 2) {\n"
                     "    setTimeout(choose, 100);\n"
                     "    return;\n"
                     "  }\n"
                     "  items[0].click();\n"
                     "  items[1].click();\n"
                     "  setTimeout(function () { document.getElementById('ok').click(); }, 8000);\n"
                     "})();\n");
  const std::string hostPicture = frame_test::ArtifactPath("brelo_assign_host.png");
  std::filesystem::remove(hostPicture);
  const auto shot = [](const std::string& name) {
    return "sleep 600\nshot ZMainFrameBrelo " + frame_test::ArtifactPath(name) + "\n";
  };
  const std::string frame = "ZMainFrameBrelo ";
  // The demo teacher has chosen a service: the wizard opens on its target
  // page (pictured first, so that a page without classes is seen too).
  std::string script = SignInSteps() + "click " + frame + "CMainOptUI_布置作业\n" + shot("brelo_assign_targets.png");
  script += "waitcontrol " + frame + "taskclass_grademember_optelement 60000\n";
  // The first cell is the first class.
  script += "click " + frame + "taskclass_grademember_optelement\n" + shot("brelo_assign_targets_chosen.png");
  script += "click " + frame + "secondNextBtn\nwaitcontrol " + frame + "servicebook 60000\nsleep 1500\n" +
            shot("brelo_assign_books.png");
  // The chapter's first section loads by itself; its word list is ticked
  // and its chooser opened at once (the pointer resting on the row would
  // bring its tooltip into the pictures).
  script += "click " + frame + "servicebook\nwaitcontrol " + frame + "moduleinfoopt 60000\n" +
            shot("brelo_assign_resources.png");
  script += "clicktext " + frame + "moduleinfoopt 单词跟读\n";
  script += "clicktext " + frame + "third_ui_bookcontent_selectbtn 选择单词\n";
  script += "waitother pelioVestraBrowser 90000\nmark host-shown\nwaitgone pelioVestraBrowser 120000\nmark host-ended\n" +
            shot("brelo_assign_resources_chosen.png");
  script += "click " + frame + "thirdNextBtn\nwaitcontrol " + frame + "forthpublishBtn 60000\n" +
            shot("brelo_assign_task.png");
  script += "click " + frame + "forthpublishBtn\nwaitcontrol " + frame + "viewtaskbtn 90000\n" +
            shot("brelo_assign_published.png");
  script += "mark published\npost " + frame + "2824 0 6\n";

  BreloRun run("assign", script, {{"BRELO_TASKLANE_SCRIPT", pageScript}, {"BRELO_TASKLANE_SHOT", hostPicture}});
  ASSERT_TRUE(run.WaitForMark("published", 240s)) << run.Output();
  EXPECT_EQ(run.WaitForExit(), 0) << run.Output();
  const std::string output = run.Output();
  EXPECT_LT(MarkOf(output, "host-shown"), MarkOf(output, "host-ended")) << output;
  std::printf("browser host shown to ended: %ld ms\n", MarkOf(output, "host-ended") - MarkOf(output, "host-shown"));
  EXPECT_NE(output.find("tasklane: picture "), std::string::npos) << output;
  for (const char* name : {"brelo_assign_targets.png", "brelo_assign_targets_chosen.png", "brelo_assign_books.png",
                           "brelo_assign_resources.png", "brelo_assign_resources_chosen.png", "brelo_assign_task.png",
                           "brelo_assign_published.png", "brelo_assign_host.png"})
    EXPECT_GT(std::filesystem::file_size(frame_test::ArtifactPath(name)), 5000u) << name;

  // One publish went out; the service lists it first, as the teacher's.
  EXPECT_EQ(service_.RequestsTo("/v1/vestrawork/publish_work").size(), 1u);
  service_test::LoadLinkedBrand();
  ZWebApiObj& client = service_test::FreshClient();
  userdata_test::BecomeSignedInUser(standin::demo::kTeacherUserId);
  ASSERT_EQ(service_test::SignInDemoTeacher(client), "success");
  std::vector<PublishedWorkRecord> records;
  std::int32_t pageCount = 0;
  ASSERT_EQ(client.GetPublishWorkRecords(records, 1, pageCount), 1);
  ASSERT_FALSE(records.empty());
  const PublishedWorkRecord& published = records[0];
  EXPECT_EQ(published.publishUserId, standin::demo::kTeacherUserId);
  EXPECT_EQ(published.totalNum, standin::demo::kClasses[0].studentCount);
  ASSERT_EQ(published.workList.size(), 1u);
  EXPECT_EQ(published.workList[0].classId, standin::demo::kClasses[0].classId);
  EXPECT_EQ(published.workList[0].reviceObject, standin::demo::kClasses[0].name);
  ASSERT_EQ(published.workContents.size(), 1u);
  const WorkInfo4& words = published.workContents[0];
  EXPECT_EQ(words.resourceType, resource_kind::kWords);

  // The first two words of the list the host showed for that version.
  const tasklanetest::ToolsItems listed =
      tasklanetest::FetchToolsItems(service_, "/v1/tools/followread_words", words.versionId);
  ASSERT_TRUE(listed.answered);
  ASSERT_GE(listed.items.size(), 2u) << listed.body;
  EXPECT_EQ(words.checkedResource, listed.items[0]["id"].asString() + "," + listed.items[1]["id"].asString());
}

}  // namespace
