// Requests, answers and the endpoint table of the stand-in; see standin_call.h.
#include "standins/service/standin_call.h"

#include <charconv>

namespace standin {

// Single-line JSON, with non-ASCII text written as UTF-8 rather than escaped.
std::string CompactJsonText(const Json::Value& value) {
  // Built once on first use and shared by every later call.
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder settings;
    settings["indentation"] = "";
    settings["emitUTF8"] = true;
    return settings;
  }();
  return Json::writeString(builder, value);
}

Call::Call(const httplib::Request& request, httplib::Response& response, StandinStore& store, const BrandInfo& brand)
    : request_(request), response_(response), store_(store), brand_(brand) {}

bool Call::HasParam(std::string_view key) const { return request_.has_param(std::string(key)); }

// An absent key yields an empty string, so HasParam is the way to tell absent from empty.
std::string Call::Param(std::string_view key) const { return request_.get_param_value(std::string(key)); }

std::optional<std::int64_t> Call::IntParam(std::string_view key) const {
  if (!HasParam(key)) return std::nullopt;
  std::string text = Param(key);
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be one decimal int64. "-5" gives -5, while "", "+5", "12a" and
  // out-of-range values give nothing.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

void Call::AnswerJson(const Json::Value& body, int status) {
  // Every JSON answer of the service passes through here; status defaults to 200.
  AnswerBytes(status, CompactJsonText(body), "application/json;charset=UTF-8");
}

void Call::AnswerSuccess(const Json::Value& data) {
  Json::Value body(Json::objectValue);
  body["ret"] = 0;
  body["errcode"] = 0;
  body["msg"] = "success";
  body["data"] = data;
  AnswerJson(body);
}

// Sent with status 200; the refusal shows only in ret and errcode in the body.
void Call::AnswerRefusal(int ret, int errcode, std::string_view msg) {
  Json::Value body(Json::objectValue);
  body["ret"] = ret;
  body["errcode"] = errcode;
  body["msg"] = std::string(msg);
  AnswerJson(body);
}

void Call::AnswerTokenRefused() { AnswerBytes(401, "401", "text/plain"); }

void Call::AnswerBytes(int status, std::string_view body, std::string_view contentType) {
  response_.status = status;
  response_.set_content(std::string(body), std::string(contentType));
}

// The first match in insertion order wins, so a wildcard added before an exact path shadows it.
const Endpoint* EndpointTable::Find(std::string_view method, std::string_view path, HostRole host) const {
  for (const Endpoint& endpoint : endpoints_) {
    // A path ending in '*' takes every path that starts with the rest.
    bool pathMatches = endpoint.path.ends_with('*')
                           ? path.starts_with(std::string_view(endpoint.path).substr(0, endpoint.path.size() - 1))
                           : endpoint.path == path;
    // Method comparison is exact and case-sensitive, and the host's role bit must be among the
    // endpoint's hosts.
    if (endpoint.method == method && pathMatches && Includes(endpoint.hosts, host)) return &endpoint;
  }
  return nullptr;
}

}  // namespace standin
