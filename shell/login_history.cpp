// The login history and settings-file routines on CMarkup.
#include "shell/login_history.h"

#include <cstdio>
#include <filesystem>

#include "shell/project_module_controller.h"

namespace {

namespace fs = std::filesystem;

// Name of the history's root element; each account below it is an element named by kUser whose
// texts are attributes.
constexpr char kRoot[] = "UserIdList";
constexpr char kUser[] = "user";
// The setting names below are top-level element names in a user's settings file, not in the login
// history.
constexpr char kHeadImageSetting[] = "本地头像";
constexpr char kPasswordSetting[] = "Pswd";
constexpr char kSettingsFile[] = "SystemSettingconfig.xml";

// symlink_status does not follow links, so a dangling link counts as present and is the one
// renamed; an error while asking counts as absent.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// A bare file name has no parent folder and needs none. The create_directories error is not
// checked: the folder counts when it is a directory afterwards, also when it already existed or
// another process made it.
bool MakeFolderFor(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}

// The bytes stay for whoever wants to look at them; the next save starts a
// fresh file. An older ".bad" gives way.
void SetAside(const std::string& path) { std::rename(path.c_str(), (path + ".bad").c_str()); }

// Load fails both for a missing file and for one it cannot parse; only a file that is actually
// there is renamed, so a first run simply starts empty.
bool LoadOrSetAside(CMarkup& xml, const std::string& path) {
  if (xml.Load(path)) return true;
  if (Exists(path)) SetAside(path);
  return false;
}

// Leaves the position on the matching "user" or, when none matches, on the
// last one, so an added entry follows the others.
bool FindUser(CMarkup& xml, const std::string& id) {
  // The search restarts at the first element of the current level, so a position left by an
  // earlier call does not hide entries.
  xml.ResetMainPos();
  while (xml.FindElem(kUser)) {
    if (xml.GetAttrib("id") == id) return true;
  }
  return false;
}

// Loads the history and stands on the entry with the id.
bool LoadAndFindUser(CMarkup& xml, const std::string& path, const std::string& id) {
  // Any failed step ends the chain with nothing changed. It uses Load rather than LoadOrSetAside,
  // so deleting and head-image updates never rename a damaged file.
  return xml.Load(path) && xml.FindElem(kRoot) && xml.IntoElem() && FindUser(xml, id);
}

}  // namespace

bool SaveLoginUser(const std::string& path, const sLoginUser& user, std::time_t now) {
  if (!MakeFolderFor(path)) return false;
  CMarkup xml;
  const bool loaded = LoadOrSetAside(xml, path);
  // Example: a well-formed file whose top element is not UserIdList is renamed to ".bad" and
  // replaced by a document holding only an empty UserIdList.
  if (!loaded || !xml.FindElem(kRoot)) {
    if (loaded) SetAside(path);  // well-formed, but not ours: keep it too
    xml.SetDoc("");
    xml.AddElem(kRoot);
  }
  xml.IntoElem();
  // An existing entry keeps its place and only has the attributes below rewritten; a new one is
  // added and given its id before the others.
  if (!FindUser(xml, user.id) && !(xml.AddElem(kUser) && xml.SetAttrib("id", user.id))) {
    return false;
  }
  const bool set = xml.SetAttrib("logintime", std::to_string(static_cast<long long>(now))) &&
                   xml.SetAttrib("name", user.name) && xml.SetAttrib("headimg", user.headimg) &&
                   xml.SetAttrib("rmbpw", user.rmbpw) &&
                   xml.SetAttrib("autologin", user.autologin) &&
                   xml.SetAttrib("token", user.token) &&
                   xml.SetAttrib("PhoneNumber", user.PhoneNumber) &&
                   xml.SetAttrib("LastLoginType", user.LastLoginType);
  // Nothing is written unless every attribute was set, so one failed SetAttrib leaves the file as
  // it was.
  return set && xml.Save(path);
}

bool LoadLoginUsers(const std::string& path, std::vector<sLoginUser>& users) {
  CMarkup xml;
  // A file without the root is left in place here, unlike in SaveLoginUser; users is only appended
  // to, never cleared.
  if (!LoadOrSetAside(xml, path) || !xml.FindElem(kRoot)) return false;
  xml.IntoElem();
  while (xml.FindElem(kUser)) {
    sLoginUser user;
    user.id = xml.GetAttrib("id");
    user.logintime = xml.GetAttrib("logintime");
    user.name = xml.GetAttrib("name");
    user.headimg = xml.GetAttrib("headimg");
    user.rmbpw = xml.GetAttrib("rmbpw");
    user.token = xml.GetAttrib("token");
    user.autologin = xml.GetAttrib("autologin");
    user.PhoneNumber = xml.GetAttrib("PhoneNumber");
    user.LastLoginType = xml.GetAttrib("LastLoginType");
    users.push_back(std::move(user));
  }
  return true;
}

bool DeleteLoginUser(const std::string& path, const std::string& id) {
  CMarkup xml;
  return LoadAndFindUser(xml, path, id) && xml.RemoveElem() && xml.Save(path);
}

bool UpdateLoginUserHeadImg(const std::string& path, const std::string& id,
                            const std::string& headImg) {
  CMarkup xml;
  return LoadAndFindUser(xml, path, id) && xml.SetAttrib("headimg", headImg) && xml.Save(path);
}

bool SaveXmlFile(CMarkup& xml, const std::string& path) {
  return MakeFolderFor(path) && xml.Save(path);
}

bool GetElemData(CMarkup& xml, const std::string& name, std::string& data) {
  // Returns to the top level of the document, so the element is found wherever an earlier call
  // left the position.
  xml.ResetPos();
  if (!xml.FindElem(name)) return false;
  data = xml.GetData();
  return true;
}

bool SetElemData(CMarkup& xml, const std::string& name, const std::string& data) {
  xml.ResetPos();
  if (xml.FindElem(name)) return xml.SetData(data);
  // The failed search moved the position, so it is reset again before adding; the new element then
  // lands at the top level.
  xml.ResetPos();
  return xml.AddElem(name, data);
}

bool SaveLocalHeadImage(const std::string& path, const std::string& headImg) {
  CMarkup xml;
  if (!LoadOrSetAside(xml, path)) xml.SetDoc("");
  return SetElemData(xml, kHeadImageSetting, headImg) && SaveXmlFile(xml, path);
}

std::string GetUserSettingsPath(const std::string& account) {
  // The NUL is passed with an explicit length because a plain literal would end before it.
  // Example: "a/b" or ".." gives an empty path, so the account always stays one folder name.
  if (account.empty() || account == "." || account == ".." ||
      account.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    return {};
  return CProjectModuleController::GetInstance()->GetDocumentsProjectPath() + "/" + account + "/" + kSettingsFile;
}

std::string ReadSavedPassword(const std::string& account) {
  std::string path = GetUserSettingsPath(account);
  CMarkup xml;
  std::string password;
  if (path.empty() || !xml.Load(path) || !GetElemData(xml, kPasswordSetting, password)) return {};
  return password;
}
