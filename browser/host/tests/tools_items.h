// What a section-chooser page of the tools server lists for a resource
// version, asked of the stand-in as the demo teacher would, and the command
// text that starts tasklane on that page: shared by the host's real-program
// tests and its benchmark.
#pragma once

#include <json/json.h>

#include <httplib.h>

#include <sstream>
#include <string>

#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"

namespace tasklanetest {

struct ToolsItems {
  std::string authQuery;  // empty: the demo teacher could not sign in
  bool answered = false;  // whether the stand-in answered the request
  std::string body;       // the answer as it came, for failure messages
  Json::Value items;      // the answer's data.list
};

inline ToolsItems FetchToolsItems(standin::testing::StandinServiceProcess& service, const std::string& path,
                                  const std::string& version) {
  ToolsItems result;
  result.authQuery = service.AuthQueryFor("demo", standin::demo::kTeacherPassword);
  if (result.authQuery.empty()) return result;
  httplib::Client client("127.0.0.1", service.port());
  const std::string target = path + "?" + result.authQuery + "&versionid=" + version;
  httplib::Result listed = client.Get(target.c_str(), httplib::Headers{{"Host", "tools.brelo.example"}});
  if (!listed) return result;
  result.answered = true;
  result.body = listed->body;
  Json::Value answer;
  std::istringstream in(result.body);
  in >> answer;
  result.items = answer["data"]["list"];
  return result;
}

// The wizard's command text for a tools page of the brand's tools host.
inline std::string ChooserCommandText(const std::string& path, const std::string& authQuery,
                                      const std::string& version, const std::string& sections,
                                      const std::string& project, const std::string& settype) {
  return "resurl=http://tools.brelo.example" + path + "?" + authQuery + "&versionid=" + version +
         " sectedsection=" + sections + " projname=" + project + " settype=" + settype;
}

}  // namespace tasklanetest
