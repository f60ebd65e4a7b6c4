// The service client's log lines. Calls made while signing in write to the
// sign-in log, every other call to the per-user log. A logged call writes
// "<action>:<URL>" before sending and "<action>JSON:<answer>" after it;
// operations with lines of their own write them with WriteServiceLog.
#pragma once

#include <string_view>

namespace webapi {

enum class ServiceLog { kSignIn, kUser };

struct LogAction {
  ServiceLog log = ServiceLog::kUser;
  std::string_view action;  // e.g. "查询班级列表"; empty: the call is not logged
};

void LogRequest(const LogAction& action, std::string_view url);
void LogAnswer(const LogAction& action, std::string_view answer);
// One line as it stands; invalid UTF-8 in an answer is written as U+FFFD.
void WriteServiceLog(ServiceLog log, std::string_view line);

}  // namespace webapi
