#include "app/vestra_app.h"

#include <clocale>
#include <thread>
#include <utility>

#include "account/login_dlg.h"
#include "correct/refer_answer_cache.h"
#include "check/review_paper_page.h"
#include "platform/desktop/file_dialog.h"
#include "platform/toolkit/fonts.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/win/crash_dump.h"
#include "platform/win/message.h"
#include "platform/win/version_stamp.h"
#include "platform/win/window.h"
#include "app/main_frame.h"
#include "shell/restart.h"
#include "shell/zip_resource_source.h"
#include "app/ui_script.h"
#include "shell/helpers_path.h"
#include "shell/launchers.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "ui/address_control.h"
#include "ui/net_img_down_load_center.h"
#include "ui/shadow_window.h"
#include "userdata/class_cache.h"
#include "userdata/new_work_query_agent.h"
#include "userdata/score_upload.h"
#include "userdata/server_state_query_agent.h"
#include "userdata/user_obj.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

constexpr DWORD kMainFrameStyle = 0x10CF0000;  // visible overlapped window
constexpr DWORD kMainFrameExStyle = 0x100;     // window edge

}  // namespace

CVestraUIApp& GetApp() {
  static CVestraUIApp app;
  return app;
}

std::string CVestraUIApp::InstanceMutexName() {
  return CProjectModuleController::GetInstance()->projectname + "@Instance";
}

std::string CVestraUIApp::UpdaterPath() { return GetModuleDirectory() + "/update"; }

bool CVestraUIApp::StartUpdate(const std::string& word, win::Process& process) {
  const std::string program = UpdaterPath();
  process = win::Process::Start({program, word});
  if (!process.IsValid()) {
    StartupLog().WriteLog("开启:" + program + "  失败，错误码：" + std::to_string(process.Error()));
    return false;
  }
  return true;
}

win::Process CVestraUIApp::AskForceUpdate() {
  win::Process updater;
  if (!StartUpdate("Cmd_IsNeedForceUpdata", updater)) StartupLog().WriteLog("OpenUpdateProcess(Cmd_IsNeedForceUpdata) 失败");
  return updater;
}

bool CVestraUIApp::IsForceUpdateNeeded() { return ForceUpdateAnswered(AskForceUpdate()); }

bool CVestraUIApp::ForceUpdateAnswered(win::Process updater) {
  if (!updater.IsValid()) return false;
  updater.Wait(INFINITE);
  if (updater.ExitCode().value_or(-1) == kForceUpdateNeeded) {
    StartupLog().WriteLog("需要更新");
    return true;
  }
  StartupLog().WriteLog("不需更新");
  return false;
}

bool CVestraUIApp::StartForceUpdate() {
  win::Process updater;
  if (!StartUpdate("Cmd_StartForceUpdata", updater)) {
    StartupLog().WriteLog("更新程序启动失败！");
    return false;
  }
  return true;
}

bool CVestraUIApp::ActivateRunningInstance() {
  const std::string mark = CProjectModuleController::GetInstance()->instanceMark;
  for (const win::WindowInfo& window : win::EnumTopLevelWindows()) {
    auto prop = window.props.find(mark);
    if (prop == window.props.end() || prop->second == 0) continue;
    if (!window.visible) win::PostMessage(window.hwnd, ZMainFrame::kMsgShowFromSecondStart, 0, 0);
    if (window.minimized) win::ShowWindow(window.hwnd, SW_RESTORE);
    win::SetForegroundWindow(window.hwnd);
    return true;
  }
  return false;
}

int CVestraUIApp::RunSignIn() {
  ZLoginDlg login;
  return login.DoModal();
}

bool CVestraUIApp::InitInstance() {
  CProjectModuleController* config = CProjectModuleController::GetInstance();
  config->Load();
  // The dump folder comes from the brand's data path, so the handler goes
  // in right after the configuration is read.
  win::InstallCrashDumpHandler(config->GetDataPath() + "/dump", config->projectname);

  const bool restarted = TakeRestartRequest();
  const std::string mutexName = InstanceMutexName();
  const bool single = restarted ? CreateSingleMutexWaiting(mutexName, instanceMutex_, kRestartWaitMs)
                                : CreateSingleMutex(mutexName, instanceMutex_);
  if (!single) {
    ActivateRunningInstance();
    return false;
  }

  StartupLog().Open(StartupLogPath(config->projectname));
  if (!std::setlocale(LC_ALL, "zh_CN.UTF-8")) std::setlocale(LC_ALL, "C.UTF-8");

  // Asked first and answered while the toolkit starts: the updater's start
  // costs about as much as GTK's.
  win::Process updateQuestion = IsRunFromRemovableDisk() ? win::Process() : AskForceUpdate();

  GetWorkRoot();
  // Made before anything can call the web client, which asks it about the
  // teacher (offline, user id, refused tokens) from then on.
  ZUserObj& user = GetUserObj();
  if (!IsRunFromRemovableDisk()) {
    std::string drive;
    if (user.OnUDiskArrived(drive)) GetWorkSynchronizMng().SetTargetDrive(drive);
  }

  const bool onScreen = toolkit_gtk::InstallGtkHost(kGtkStart);
  // Read beside the updater's answer, each on a thread of its own, now that
  // GTK's start no longer changes the environment they read: fontconfig's
  // start, which the sign-in window's text waits for, and the region lists
  // of the address picker.
  std::jthread fonts(toolkit::LoadFontAliases);
  std::jthread regions(AddressControl::OpenAddressDb);
  if (onScreen) {
    Quartzlib::CShadowWindow::SetCompositorProbe(toolkit_gtk::IsScreenComposited);
    desktop::SetDialogOwnerLookup(toolkit_gtk::NativeWindowOf);
    // The marking page's reference-answer box is the program's one web
    // view; offscreen hosts have no widgets to put one in.
    SetReviewBrowserEngineMaker(ModuleBrowserEngineMaker(GetModuleDirectory()));
  }
  const std::string resourcePath = GetModuleDirectory() + "/skin/Images1/";
  CPaintManagerUI::SetResourcePath(resourcePath);
  // Windows whose skins ship as archives open them through shell's reader.
  ZipResourceSource::Install();
  SetSkinImageFolder(resourcePath);

  SignInLog().Open(SignInLogPath(config->GetDataPath()));

  // A forced update ends the program before any window shows.
  if (ForceUpdateAnswered(std::move(updateQuestion)) && StartForceUpdate()) {
    ShutdownSharedObjects();
    CloseMutexHandle(instanceMutex_);
    return false;
  }
  // The region lists are read before any window can show a picker.
  regions.join();
  fonts.join();
  // Not before: a script belongs to the program that goes on to its windows,
  // which after a forced update is the restarted one.
  if (onScreen) StartUiScriptFromEnvironment();
  if (RunSignIn() == 1) {
    UserLog().Open(MakeUserLogPath(config->GetDataPath(), GetUserObj().GetUserId()));
    UserLog().WriteLog("版本号:" + win::OwnVersionStamp().value_or(""));
    RunMainFrame();
  }
  ShutdownSharedObjects();
  CloseMutexHandle(instanceMutex_);
  return false;
}

void CVestraUIApp::RunMainFrame() {
  auto* frame = new ZMainFrame;
  SetMainFramePointer(frame);
  // Made hidden: the modal loop shows it once it is centred.
  if (!frame->Create(nullptr, "", kMainFrameStyle & ~WS_VISIBLE, kMainFrameExStyle)) {
    SetMainFramePointer(nullptr);
    delete frame;
    return;
  }
  mainWindow_ = frame->GetHWND();
  frame->CenterWindow();
  frame->AttachImageShadow(CPaintManagerUI::GetResourcePath() + "MainFrame/mainfram_bk.png", 27);
  frame->ShowModal();  // the frame deletes itself when its window goes
  SetMainFramePointer(nullptr);
  mainWindow_ = nullptr;
}

void ShutdownSharedObjects() {
  ZUserObj& user = GetUserObj();
  user.SetExitFlag(1);
  user.KillUnreadMsgTimer();
  user.StopWorkThread();
  StopServerStateQueryAgent();
  StopNewWorkQueryAgent();
  ReleaseSharedUpLoader();
  ZNetImgDownLoadCenter::Get().Term();
  user.DeleteClassObjects();
  ClearClassCache();
  ClearGlobalIdObjectMap();
}
