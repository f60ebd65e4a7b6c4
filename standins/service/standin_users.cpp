// Users of the stand-in service; see standin_users.h.
#include "standins/service/standin_users.h"

#include <cstdio>
#include <random>

namespace standin {
namespace {

// Teachers take ids from 1000001 up to 2000000 and students from 2000001 up to INT32_MAX - 1, so
// the two ranges never overlap.
constexpr std::int64_t kFirstTeacherId = 1000001;
constexpr std::int64_t kFirstStudentId = 2000001;

std::string RandomOpenId() {
  std::random_device source;
  char text[33];
  // Four random 32-bit values printed as eight hex digits each fill the 32 characters plus the
  // terminator.
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", source(), source(), source(), source());
  return text;
}

std::int64_t NextUserId(StandinStore& store, std::int64_t role) {
  // Any role other than kRoleStudent draws from the teacher range.
  bool student = role == kRoleStudent;
  std::int64_t first = student ? kFirstStudentId : kFirstTeacherId;
  std::int64_t past = student ? INT32_MAX : kFirstStudentId;
  std::optional<SqlRow> row =
      store.QueryOne("SELECT MAX(user_id) FROM users WHERE user_id >= ? AND user_id < ?", {first, past});
  // MAX over no rows yields one NULL row, so an empty range starts at its first id; with teachers
  // 1000001 and 1000002 present the next is 1000003.
  if (!row || row->IsNull(0)) return first;
  return row->Int(0) + 1;
}

}  // namespace

std::optional<CreatedUser> CreateUser(StandinStore& store, const NewUser& user) {
  CreatedUser created;
  created.userId = NextUserId(store, user.role);
  // Students sign in by a made-up account name, teachers by their phone.
  created.account = user.role == kRoleStudent ? "s" + std::to_string(created.userId) : user.mobile;
  // Ten parameters fill the ten ? marks in column order; the nick name starts as the real name,
  // and the other fields are fixed as 0 or empty.
  bool stored = store.Execute(
      "INSERT INTO users (user_id, account, password, role, brand_id, openid, real_name, nick_name, sex,"
      " birthday_type, birthday, avatar, constellation, now_address, home_town, myselfintroduce, qq, mobile,"
      " phone, email, conn_address, home_page) VALUES (?,?,?,?,?,?,?,?,?,0,0,'','','','','','',?,'','','','')",
      {created.userId, created.account, user.password, user.role, user.brandId, RandomOpenId(), user.realName,
       user.realName, user.sex, user.mobile});
  // Any failed insert, a constraint included, yields nullopt with the cause in the store's
  // LastError().
  if (!stored) return std::nullopt;
  return created;
}

std::optional<std::int64_t> FindUserByMobile(StandinStore& store, std::int64_t brandId, const std::string& mobile) {
  // An empty mobile never matches and skips the query; among several matches in the brand the
  // lowest user id wins.
  if (mobile.empty()) return std::nullopt;
  std::optional<SqlRow> row =
      store.QueryOne("SELECT user_id FROM users WHERE mobile = ? AND brand_id = ? ORDER BY user_id LIMIT 1",
                     {mobile, brandId});
  if (!row) return std::nullopt;
  return row->Int(0);
}

std::optional<Json::Value> UserInfoJson(StandinStore& store, std::int64_t userId) {
  std::optional<SqlRow> row = store.QueryOne(
      "SELECT user_id, sex, birthday_type, birthday, real_name, avatar, nick_name, constellation, now_address,"
      " home_town, myselfintroduce, qq, mobile, phone, email, conn_address, home_page FROM users WHERE user_id = ?",
      {userId});
  if (!row) return std::nullopt;
  Json::Value info(Json::objectValue);
  info["userId"] = Json::Int64(row->Int(0));
  info["sex"] = Json::Int64(row->Int(1));
  info["birthdayType"] = Json::Int64(row->Int(2));
  info["birthday"] = Json::Int64(row->Int(3));
  const char* const kTexts[] = {"realName",       "avatar", "nickName", "constellation", "nowAddress", "homeTown",
                                "myselfintroduce", "qq",     "mobile",   "phone",         "email",      "connAddress",
                                "homePage"};
  // kTexts must follow the SELECT order from column 4 on: its 13 names cover columns 4 to 16.
  for (std::size_t i = 0; i < std::size(kTexts); ++i) info[kTexts[i]] = row->Text(4 + i);
  return info;
}

bool IsPhoneNumber(const std::string& text) {
  // Exactly 11 ASCII digits starting with 1: "12345678901" passes, while "+8612345678" and
  // "2345678901" fail.
  if (text.size() != 11 || text[0] != '1') return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace standin
