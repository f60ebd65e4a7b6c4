// Log lines of the service client; see service_log.h.
#include "service/service_log.h"

#include <string>

#include "shell/log_file.h"

namespace webapi {

void WriteServiceLog(ServiceLog log, std::string_view line) {
  // Only kSignIn picks the sign-in log; every other value goes to the per-user log.
  CLogFile& file = log == ServiceLog::kSignIn ? SignInLog() : UserLog();
  file.WriteLog(std::string(line));
}

void LogRequest(const LogAction& action, std::string_view url) {
  // An empty action silences both the request line and the answer line, so a default LogAction{}
  // is never written.
  if (action.action.empty()) return;
  WriteServiceLog(action.log, std::string(action.action) + ":" + std::string(url));
}

void LogAnswer(const LogAction& action, std::string_view answer) {
  if (action.action.empty()) return;
  // The answer is appended as it stands, e.g. action x and answer {} give the line xJSON:{}.
  WriteServiceLog(action.log, std::string(action.action) + "JSON:" + std::string(answer));
}

}  // namespace webapi
