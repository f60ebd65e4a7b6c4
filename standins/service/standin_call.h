// One request to an endpoint of the stand-in service, with what endpoint
// code needs around it: the decoded query, the store, the brand, the user a
// valid authentication query named, and the ways the service answers.
//
// Endpoints are declared in an EndpointTable: method, path, the hosts that
// serve it and whether it needs the authentication query. Requests to a path
// no endpoint of that host declares get a 404, as a real server would.
#pragma once

#include <httplib.h>
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/service/service_hosts.h"
#include "standins/service/standin_brand.h"
#include "standins/service/standin_store.h"

namespace standin {

class Call {
 public:
  Call(const httplib::Request& request, httplib::Response& response, StandinStore& store, const BrandInfo& brand);

  const httplib::Request& request() const { return request_; }
  // For answers the Answer* calls cannot give (streamed bodies, own headers).
  httplib::Response& response() { return response_; }
  StandinStore& store() { return store_; }
  const BrandInfo& brand() const { return brand_; }

  // The decoded value of a query (or form) parameter; empty when absent.
  bool HasParam(std::string_view key) const;
  std::string Param(std::string_view key) const;
  // A decimal number; nothing when absent or not a number.
  std::optional<std::int64_t> IntParam(std::string_view key) const;

  // The signed-in user, for endpoints that need the authentication query.
  std::int64_t userId() const { return userId_; }
  void SetUserId(std::int64_t userId) { userId_ = userId; }

  void AnswerJson(const Json::Value& body, int status = 200);
  // The convention's success: ret 0, errcode 0, msg "success" and the data.
  void AnswerSuccess(const Json::Value& data);
  // A refusal: the codes and the message the client shows.
  void AnswerRefusal(int ret, int errcode, std::string_view msg);
  // What the service answers an unknown or expired token: the body "401"
  // (also with status 401, which is what a POST sees).
  void AnswerTokenRefused();
  void AnswerBytes(int status, std::string_view body, std::string_view contentType);

 private:
  const httplib::Request& request_;
  httplib::Response& response_;
  StandinStore& store_;
  const BrandInfo& brand_;
  std::int64_t userId_ = 0;
};

// The service's refusal codes used by more than one endpoint.
inline constexpr int kMissingParameterCode = 10002;
inline constexpr int kWrongBrandCode = 20001;
inline constexpr int kNotFoundCode = 20004;

std::string CompactJsonText(const Json::Value& value);

enum class Access {
  kOpen,   // no authentication query (sign-in, registration, ...)
  kToken,  // a valid client id, access token and open id, else "401"
};

struct Endpoint {
  std::string method;  // "GET" or "POST"
  std::string path;    // exactly as the client sends it, without the query; "/a/*": any below "/a/"
  HostRoles hosts;
  Access access;
  std::function<void(Call&)> handler;
};

class EndpointTable {
 public:
  void Add(Endpoint endpoint) { endpoints_.push_back(std::move(endpoint)); }
  const Endpoint* Find(std::string_view method, std::string_view path, HostRole host) const;
  std::size_t size() const { return endpoints_.size(); }

 private:
  std::vector<Endpoint> endpoints_;
};

}  // namespace standin
