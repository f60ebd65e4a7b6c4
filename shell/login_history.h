// The accounts the sign-in window remembers, kept in "LoginConfig.xml": a
// root "UserIdList" holding one empty "user" element per account, its nine
// texts as attributes, accounts in the order they were first added. Also the
// small routines that read and write single top-level elements of the XML
// settings files.
//
// Every change loads the whole file, edits it and replaces it atomically. A
// file that cannot be read is set aside as "<name>.bad", never deleted.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/markup/markup.h"

struct sLoginUser {
  std::string id;  // the key; compared exactly
  std::string logintime;  // seconds since 1970 of the last save
  std::string name;
  std::string headimg;
  std::string rmbpw;
  std::string token;
  std::string autologin;
  std::string PhoneNumber;
  std::string LastLoginType;

  bool operator==(const sLoginUser&) const = default;
};

// Adds the account or updates the entry with its id; "logintime" becomes now
// (the record's own logintime is not used). Creates the folder as needed.
bool SaveLoginUser(const std::string& path, const sLoginUser& user,
                   std::time_t now = std::time(nullptr));

// Appends the remembered accounts in file order (a missing attribute reads
// empty). False when there is no history: no file, a file that cannot be
// read (then set aside as ".bad"), or one without "UserIdList".
bool LoadLoginUsers(const std::string& path, std::vector<sLoginUser>& users);

// Both change only the first entry with the id and leave the file untouched
// when it or the id is missing; true when the file was changed.
bool DeleteLoginUser(const std::string& path, const std::string& id);
bool UpdateLoginUserHeadImg(const std::string& path, const std::string& id,
                            const std::string& headImg);

// Settings files: one element per setting at the top level of the document.
bool SaveXmlFile(CMarkup& xml, const std::string& path);  // creates the folder
bool GetElemData(CMarkup& xml, const std::string& name, std::string& data);
// Replaces the text of the first top-level element of that name, or appends
// one.
bool SetElemData(CMarkup& xml, const std::string& name, const std::string& data);
// Sets "本地头像" in a user's settings file, starting a new file when there
// is none or it cannot be read.
bool SaveLocalHeadImage(const std::string& path, const std::string& headImg);

// "<documents project folder>/<account>/SystemSettingconfig.xml"; empty for
// an account that is not a plain name ("", ".", "..", '/', '\' or NUL).
std::string GetUserSettingsPath(const std::string& account);
// The remembered password ("Pswd") of the account's settings file; empty when
// there is no such file, element or account, or the file cannot be read. It
// only reads: a damaged file stays where it is.
std::string ReadSavedPassword(const std::string& account);
