// The test-only control endpoint of the stand-in, present only when the
// program is started with --test-control. Through it a test
//   - gives a canned answer (status, bytes) to the next request for a path:
//       POST /__control/canned?path=P&status=S[&contentType=T]  body = the bytes
//   - expires every token of an account:
//       POST /__control/expire-tokens?account=A
//   - sets an account's password:
//       POST /__control/password?account=A  body = the password
//   - reads what reached a path, oldest first, decoded as the endpoints see it:
//       GET /__control/requests?path=P  -> {"requests":[{"method","host","path",
//                                            "target","params":{...},"body","contentType"}]}
//   - forgets the requests recorded so far:
//       POST /__control/forget-requests
//   - reads the SMS codes "texted" to a phone, newest first:
//       GET /__control/sms-codes?mobile=M  -> {"codes":[{"code","templateId","used"}]}
#pragma once

#include <httplib.h>
#include <json/json.h>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "standins/service/standin_store.h"

namespace standin {

inline constexpr char kControlPrefix[] = "/__control/";

struct CannedAnswer {
  int status = 200;
  std::string body;
  std::string contentType;
};

class TestControl {
 public:
  void Record(const httplib::Request& request);
  std::optional<CannedAnswer> TakeCanned(const std::string& path);
  void Handle(const httplib::Request& request, httplib::Response& response, StandinStore& store);

 private:
  void AddCanned(const httplib::Request& request, httplib::Response& response);
  void ListRequests(const httplib::Request& request, httplib::Response& response);
  static void ListSmsCodes(const httplib::Request& request, httplib::Response& response, StandinStore& store);

  // Enough for any one test; older requests are dropped first.
  static constexpr std::size_t kRecordedLimit = 1000;

  std::mutex lock_;
  std::map<std::string, std::deque<CannedAnswer>> canned_;
  std::deque<Json::Value> recorded_;
};

}  // namespace standin
