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

#include "service/class_record.h"
#include "service/token_record.h"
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

  // --- Classes, schools and relations (web_api_classes.cpp) ---

  // Appends the teacher's classes of type 1 and 6; 1 on success, else 0 and
  // nothing appended. Offline, the answer is the cached class list.
  int GetMyClasses(std::vector<ClassRecord>& classes);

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
