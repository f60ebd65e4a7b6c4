// The sign-in job (100) and what it loads: online through the web client,
// offline from the per-user databases, behind the record of an earlier
// online sign-in, when the program runs from a removable drive or the
// service cannot be reached; and the small account operations built on the
// same client (re-sign-in, password, service choice, answer-card owner
// report).
#include <json/json.h>
#include <strings.h>

#include <ctime>
#include <mutex>

#include "service/json_text.h"
#include "service/web_api_obj.h"
#include "shell/helpers_path.h"
#include "shell/helpers_text.h"
#include "shell/log_file.h"
#include "shell/login_history.h"
#include "shell/project_module_controller.h"
#include "store/sign_in_record.h"
#include "userdata/user_obj.h"

namespace {

constexpr char kSuccess[] = "success";
constexpr char kTokenRefused[] = "Token失效";
constexpr char kNoConnection[] = "连接服务器失败";
constexpr char kWrongPassword[] = "用户密码错误";

std::string DataPath() { return CProjectModuleController::GetInstance()->GetDataPath(); }

// Opens the signed-in teacher's own log before anything is written to it;
// a log already open stays as it is.
void OpenUserLogOf(std::int32_t userId) {
  const std::string dataPath = DataPath();
  if (!UserLog().IsOpen() && !dataPath.empty()) UserLog().Open(MakeUserLogPath(dataPath, userId));
}

void LogOfflineRefusal(const std::string& why, const std::string& account) {
  SignInLog().WriteLog("登录:无法连接服务器,本地登录被拒绝:" + why + " 账号:" + account);
}

// What the log says of a sign-in that found no record it could use.
std::string NoRecordText(const signin_record::Decision& decision) {
  if (decision.userId <= 0) return "没有登录记录列出此账号";
  const std::string path = signin_record::RecordPath(DataPath(), decision.userId);
  if (decision.fault == signin_record::Fault::kMissing) return "没有登录记录:" + path;
  return "登录记录不可用:" + path + " " + signin_record::Describe(decision.fault);
}

}  // namespace

// ---- Sign-in -------------------------------------------------------------------

void ZUserObj::Login(const std::string& account, const std::string& password, const std::string& authText,
                     const std::string& typedAccount) {
  // A sign-in abandoned earlier left the flag set; this one starts afresh,
  // unless the program is ending.
  if (!shutdown_.load()) exitFlag_.store(0);
  {
    std::lock_guard lock(dataLock_);
    account_ = account;
    password_ = password;
    typedAccount_ = typedAccount;
  }
  PostJob(CReqPack(kJobLogin, 0, 0, authText));
}

std::string ZUserObj::GetAccount() const {
  std::lock_guard lock(dataLock_);
  return account_;
}

std::string ZUserObj::TypedAccount() const {
  std::lock_guard lock(dataLock_);
  return typedAccount_.empty() ? account_ : typedAccount_;
}

int ZUserObj::DoLogin(const std::string& account, const std::string& password, const std::string& authText) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  std::string result;
  if (IsUDiskMode() || !client) {
    result = kNoConnection;
  } else {
    result = client->GetInfoBase(account, password, authText);
    if (result == kTokenRefused) result = client->GetInfoBase(account, password, {});
  }

  if (result == kSuccess) {
    sUserInfo info;
    client->GetUserInfo(info);
    // Before 1124, so that a teacher who goes offline at once finds it.
    RememberSignIn(info.userId, TypedAccount(), password);
    InitUserData(info);
    return 1;
  }

  if (result == kNoConnection) return SignInOffline(account, password);

  PostToWindows(kMsgLoginEnded, 0, result == kWrongPassword ? kLoginEndedWrongPassword : kLoginEndedOther);
  return 0;
}

// The record of an earlier online sign-in decides, and nothing else: data
// without a usable record opens nobody (whoever removes or replaces the
// record must not be let in), and stays as it is until the next online
// sign-in writes the record.
int ZUserObj::SignInOffline(const std::string& account, const std::string& password) {
  const std::string typed = TypedAccount();
  signin_record::Decision decision = signin_record::Decide(DataPath(), typed, password);
  if (decision.verdict == signin_record::Verdict::kNoRecord && typed != account) {
    decision = signin_record::Decide(DataPath(), account, password);
  }
  switch (decision.verdict) {
    case signin_record::Verdict::kRightPassword:
      OpenOfflineUserData(decision.userId);
      return 0;
    case signin_record::Verdict::kWrongPassword:
      LogOfflineRefusal("密码错误", typed);
      PostToWindows(kMsgLoginEnded, 0, kLoginEndedWrongPassword);
      return 0;
    case signin_record::Verdict::kNoRecord:
      LogOfflineRefusal(NoRecordText(decision), typed);
      PostToWindows(kMsgLoginEnded, 0, kLoginEndedNoRecord);
      return 0;
    case signin_record::Verdict::kDamaged:
      LogOfflineRefusal("登录记录损坏:" + signin_record::RecordPath(DataPath(), decision.userId) + " " +
                            signin_record::Describe(decision.fault),
                        typed);
      PostToWindows(kMsgLoginEnded, 0, kLoginEndedDamagedRecord);
      return 0;
  }
  PostToWindows(kMsgLoginEnded, 0, kLoginEndedOther);
  return 0;
}

void ZUserObj::OpenOfflineUserData(std::int32_t userId) {
  offlineFlag_.store(1);
  {
    std::lock_guard lock(dataLock_);
    services_.clear();
  }
  sUserInfo info;
  info.userId = userId;
  SetUserInfo(info);
  OpenUserLogOf(userId);
  UserLog().WriteLog("登录:无法连接服务器,使用本地数据登录 用户ID:" + std::to_string(userId));
  OpenUserDatabases(userId);
  OpenAnswerItemDb();
  if (!answerItemDb_.db.IsOpen()) LogUnopenedDb("AnswerItemV3.db", userId);
  LoadSchoolsAndClasses();
  EnumDisplayModes();
  PostToWindows(kMsgLoginEnded, 0, kLoginEndedOffline);
}

void ZUserObj::RememberSignIn(std::int32_t userId, const std::string& account, const std::string& password) {
  if (userId <= 0) return;
  // The sign-in job and a password change read and rewrite the same record.
  static std::mutex recordLock;
  std::lock_guard lock(recordLock);
  if (!signin_record::Remember(DataPath(), userId, account, password, std::time(nullptr))) {
    SignInLog().WriteLog("登录:登录记录写入失败:" + signin_record::RecordPath(DataPath(), userId));
  }
}

void ZUserObj::InitUserData(const sUserInfo& info) {
  SetUserInfo(info);
  OpenUserLogOf(info.userId);
  OpenUserDatabases(info.userId);
  SaveSystemSetting();
  OpenAnswerItemDb();
  if (!answerItemDb_.db.IsOpen()) LogUnopenedDb("AnswerItemV3.db", info.userId);

  ZWebApiObj* client = ZWebApiObj::GetInstance();
  std::vector<VpaneServiceRecord> services;
  // Nothing of an earlier teacher's choice survives a failed read.
  VpaneServiceRecord current;
  if (client) {
    client->GetVpaneService(services);
    client->GetSubscribeService(current);
  }
  {
    std::lock_guard lock(dataLock_);
    services_ = std::move(services);
    currentService_ = current;
  }

  LoadSchoolsAndClasses();
  UpdateVezezeVoraDb();
  EnumDisplayModes();
  PostToWindows(kMsgLoginSucceeded, 0, 0);
}

void ZUserObj::LoadSchoolsAndClasses() {
  // A sign-in of another teacher must not keep the schools of the last one.
  DeleteSchoolObjects();
  std::vector<SchoolRecord> schools;
  GetSchoolList(schools);
  std::vector<ClassRecord> classes;
  if (!RefreshClassList(classes, true)) return;
  for (const ClassRecord& record : classes) FetchClassMembers(record.classId);
}

// ---- Account operations ----------------------------------------------------------

bool ZUserObj::ReLogin() {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return false;
  std::string account;
  std::string password;
  {
    std::lock_guard lock(dataLock_);
    account = account_;
    password = password_;
  }
  TokenRecord token;
  if (client->RequestToken(account, password, token) != kSuccess) return false;

  const std::string documents = GetMyDocumentsPath();
  if (documents.empty()) return true;
  const std::string path = documents + "/VestraV3/LoginConfig.xml";
  std::vector<sLoginUser> users;
  if (!LoadLoginUsers(path, users)) return true;
  for (sLoginUser& user : users) {
    if (strcasecmp(user.id.c_str(), account.c_str()) != 0) continue;
    user.token = client->GetAuthQuery();
    SaveLoginUser(path, user);
    break;
  }
  return true;
}

int ZUserObj::SetPassword(const std::string& oldPassword, const std::string& newPassword) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  const int changed = client ? client->SetPwd(oldPassword, newPassword) : 0;
  if (changed) RememberSignIn(GetUserId(), TypedAccount(), newPassword);
  return changed;
}

int ZUserObj::SetSubscribeService(std::int32_t serviceType) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client || client->SetSubscribeService(serviceType) != 1) return 0;
  std::lock_guard lock(dataLock_);
  for (const VpaneServiceRecord& service : services_) {
    if (service.id != serviceType) continue;
    currentService_ = service;
    break;
  }
  return 1;
}

std::vector<VpaneServiceRecord> ZUserObj::GetServices() const {
  std::lock_guard lock(dataLock_);
  return services_;
}

VpaneServiceRecord ZUserObj::GetCurrentService() const {
  std::lock_guard lock(dataLock_);
  return currentService_;
}

std::string ZUserObj::MakeWorkUserInfoBody(const std::string& doWorkId, std::int32_t userId,
                                           const std::string& userName) {
  Json::Value entry(Json::objectValue);
  entry["doWorkId"] = doWorkId;
  entry["userId"] = userId;
  entry["userName"] = userName;
  Json::Value body(Json::arrayValue);
  body.append(entry);
  return webapi::CompactJson(body) + "\n";
}

void ZUserObj::ReportWorkUserInfo(const std::string& doWorkId, std::int32_t userId, const std::string& userName) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (client) client->UpdateWorkUserInfo(MakeWorkUserInfoBody(doWorkId, userId, userName));
}
