// ZWebApiObj: the one client of the homework service's REST API in the
// process. It keeps the signed-in teacher's base information, the last token
// answer and the authentication query appended to every call, and offers one
// blocking method per service operation, run on the caller's thread.
//
// The shared texts are read by copy and replaced whole under the client's
// lock, so a re-sign-in on the UI thread never tears the query that a worker
// is putting into its URL.
//
// Operations live one source file per group (web_api_<group>.cpp) on a few
// shared helpers: service_url.h builds the URL, service_call.h sends it with
// its log lines and offline road (service_http.h, service_log.h and
// service_cache.h beneath it), service_answer.h checks the convention and
// json_fields.h reads the members. Each group's answer readers are declared
// in its own header (web_api_<group>.h) so the answer fuzzer reaches them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "service/class_member_record.h"
#include "service/class_record.h"
#include "service/new_class_record.h"
#include "service/school_record.h"
#include "service/service_state_records.h"
#include "service/edu_adviser_record.h"
#include "service/phone_account_info.h"
#include "service/token_record.h"
#include "service/work_report_record.h"
#include "service/user_info_record.h"
#include "userdata/user_info.h"

class ZWebApiObj {
 public:
  // lastError after a token request that got no answer / was refused.
  static constexpr std::int32_t kNoAnswerError = -1;
  static constexpr std::int32_t kRefusedError = 10004;

  // The client, made on first use. Safe from any thread.
  static ZWebApiObj* GetInstance();
  // Frees the client; a later GetInstance makes a new one.
  static void ReleaseInstance(ZWebApiObj* client);

  ZWebApiObj(const ZWebApiObj&) = delete;
  ZWebApiObj& operator=(const ZWebApiObj&) = delete;

  // Copies of the shared state.
  std::string GetAuthQuery() const;
  TokenRecord GetTokenInfo() const;
  sUserInfo CopyUserInfo() const;
  std::string GetAccount() const;
  std::int32_t GetLastError() const { return lastError_.load(); }

  // --- Token and authentication query (web_api_token.cpp) ---

  // The password grant. Fills token as the answer is read; on "success" the
  // authentication query is rebuilt from it. Otherwise the result is
  // "连接服务器失败" (lastError -1), the service's refusal text (lastError
  // 10004), "JSON解析失败" or "服务器应答格式错误".
  std::string RequestToken(const std::string& account, const std::string& password, TokenRecord& token);

  // --- Account and user (web_api_accounts.cpp) ---

  // The sign-in call: a non-empty stored query is used as it is, otherwise a
  // password grant makes one. Fills the teacher's base information; the
  // result is "success", "Token失效" (the stored query was refused), the
  // grant's failure text, "连接服务器失败", "JSON解析失败", "服务器应答格式错误"
  // or the service's refusal text.
  std::string GetInfoBase(const std::string& account, const std::string& password, const std::string& storedQuery);
  // Refreshes eight fields of the teacher's base information; out is the
  // client's copy afterwards (also after a failure, then unchanged). 1 or 0;
  // offline 0 without asking.
  int GetUserInfo(sUserInfo& out);
  // Any user by id; 1 and out filled, or 0 and out untouched. Offline, the
  // answer is the one cached for that user.
  int GetStudentInfo(std::int32_t userId, UserInfoRecord& out);
  // 1 when the service changed the password, else 0.
  int SetPwd(const std::string& oldPassword, const std::string& newPassword);

  // --- Phone, verification and sign-up (web_api_phone.cpp) ---
  // Each returns "success" or the text the account window shows.

  // templateId picks the SMS text: 1 binding, 2 registration, 3 password reset.
  std::string SendVerifyCode(const std::string& mobile, std::int32_t templateId);
  std::string CheckVerifyCode(const std::string& mobile, const std::string& verifyCode);
  // Binds the phone to the signed-in teacher; the user object keeps it.
  std::string BindMobile(const std::string& verifyCode, const std::string& mobile);
  // 1 when the bound phone was read into the user object, else 0.
  int GetBindInfo();
  // Registers a teacher; account.userId is set on success.
  std::string SignIn(PhoneAccountInfo& account);
  std::string SetPasswordByMobile(const PhoneAccountInfo& account);
  // The user of account.mobile; account.userId is set on success.
  std::string GetUserByMobile(PhoneAccountInfo& account);
  // Appends the advisers of the schools (ids joined by ",").
  std::string GetVpaneAdvisor(std::vector<EduAdviserRecord>& advisers, const std::string& schoolIds);

  // --- Student account registration (web_api_registration.cpp) ---

  // Creates a student account at the passport service with a signed form;
  // on "success" the account's user name and user id (as text) are set.
  std::string RegisterStudentUser(std::string& userName, std::int32_t sex, const std::string& fullName,
                                  const std::string& password, std::string& userId);

  // --- Classes, schools and relations (web_api_classes.cpp) ---

  // Appends the teacher's classes of type 1 and 6; 1 on success, else 0 and
  // nothing appended. Offline, the answer is the cached class list.
  int GetMyClasses(std::vector<ClassRecord>& classes);

  // Creates a class of the teacher. "success" with the new class in
  // created, else "无法连接服务器", "JSON解析错误", "服务器应答格式错误",
  // "数据为空" or the service's refusal text.
  std::string CreateClass(const ClassCreateParams& params, NewClassRecord& created);
  // Appends the teacher's schools; 1 on success, else 0. Offline, the answer
  // is the cached school list.
  int GetMySchool(std::vector<SchoolRecord>& schools);
  // Appends every member of a class; 1 on success, else 0. Offline, the
  // answer is the class's cached member list.
  int GetClassMembers(std::int32_t classId, std::vector<ClassMemberRecord>& members);
  // Adds a user to a class as a student. The service's "msg" ("success"
  // when it was added) whatever its codes say, else "无法连接服务器",
  // "JSON解析错误" or "服务器应答格式错误".
  std::string ApplyClass(std::int32_t classId, std::int32_t userId);
  // Removes a user from a class; 1 when the service did, else 0.
  int KickOutClass(std::int32_t classId, std::int32_t userId);
  // Completes a class record from the class's details (school, grade,
  // stage, administrator); 1 on success, else 0 and the record unchanged.
  // Offline, the answer is the class's cached details.
  int GetClassByClassId(std::int32_t classId, ClassRecord& record);
  // Renames and regrades a class; 1 when the service did, else 0.
  int UpdateClassInfoById(std::int32_t classId, std::int32_t periodId, std::int32_t gradeId,
                          const std::string& aliasName);

  // --- Service state and subscription (web_api_services.cpp) ---

  // Appends the service state of each user of a comma-separated id list;
  // 1 on success, else 0 (an empty list sends nothing). The users with an
  // active service are cached; offline, the cache answers.
  int GetServiceState(const std::string& userIds, std::vector<UserServiceState>& states);
  // Appends the services the teacher may work in; 1 on success, else 0.
  int GetVpaneService(std::vector<VpaneServiceRecord>& services);
  // Fills id, name, desc and logo of the service the teacher works in (the
  // period stays); 1 on success, else 0 and the record unchanged.
  int GetSubscribeService(VpaneServiceRecord& service);
  // Makes a service the teacher's; 1 when the service says it did, else 0.
  int SetSubscribeService(std::int32_t serviceId);

  // --- School search and class work report (web_api_schools.cpp) ---

  // One page of the school directory for an area and search words: 0 with
  // the schools appended and total set to the number of matches, else -1.
  int SearchSchool(const std::string& areaCode, std::int32_t page, const std::string& words, std::int32_t pageSize,
                   std::vector<SchoolRecord>& schools, std::int32_t& total);
  // Appends per student of a class the count and time of each kind of work
  // (module ids "5,10,15" or "10") between two times given as decimal
  // seconds since 1970; 1 on success, else 0.
  int GetDoWorkClassReport(std::int32_t classId, const std::string& moduleIds, const std::string& beginDate,
                           const std::string& endDate, std::vector<StudentWorkReport>& reports);

 private:
  ZWebApiObj() = default;
  ~ZWebApiObj() = default;

  void SetAuthQuery(std::string query);
  void SetTokenInfo(const TokenRecord& token);
  void SetUserInfo(const sUserInfo& info);
  void SetAccount(std::string account);

  mutable std::mutex stateLock_;
  sUserInfo userInfo_;
  TokenRecord tokenInfo_;
  std::string authQuery_;
  std::atomic<std::int32_t> lastError_{0};
  std::string account_;
};
