// The stand-in's request dispatcher; see standin_server.h.
#include "standins/service/standin_server.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "standins/service/endpoints.h"
#include "standins/service/service_hosts.h"
#include "standins/service/token_auth.h"

namespace standin {

// The full endpoint table is filled first; the update endpoints get the control's fault settings
// only when test control is on, and a null pointer otherwise.
StandinServer::StandinServer(StandinStore& store, BrandInfo brand, ServerOptions options)
    : store_(store), brand_(std::move(brand)), options_(options) {
  AddAllEndpoints(endpoints_);
  AddUpdateEndpoints(endpoints_, options_.testControl ? &control_.updateFaults() : nullptr);
  auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
    Dispatch(request, response);
  };
  // The catch-all pattern sends every GET and POST, whatever its path, to Dispatch, which does its
  // own routing.
  server_.Get(".*", dispatch);
  server_.Post(".*", dispatch);
}

int StandinServer::Bind(const std::string& address, int port) {
  // With port 0 the library picks a free port and returns it, or -1 when binding fails; a fixed
  // port is returned as given on success.
  if (port == 0) return server_.bind_to_any_port(address);
  return server_.bind_to_port(address, port) ? port : -1;
}

bool StandinServer::Run() { return server_.listen_after_bind(); }

void StandinServer::Stop() {
  // Held requests would keep their worker threads from being joined.
  control_.ReleaseAll();
  server_.stop();
}

namespace {

// A client told to use the stand-in as its proxy (the web view under
// BRELO_SERVICE_ADDRESS) sends "GET http://host/path": served as the origin
// request it stands for, the host taken from the address.
std::optional<httplib::Request> OriginFormOf(const httplib::Request& request) {
  static const std::string kScheme = "http://";
  // Only the absolute form with plain http is rewritten; an origin-form request gives nullopt and
  // is served as received.
  if (!request.path.starts_with(kScheme)) return std::nullopt;
  httplib::Request origin = request;
  std::size_t slash = request.path.find('/', kScheme.size());
  std::string authority = request.path.substr(kScheme.size(), slash == std::string::npos ? slash : slash - kScheme.size());
  origin.path = slash == std::string::npos ? "/" : request.path.substr(slash);
  if (std::size_t at = origin.target.find("://"); at != std::string::npos) {
    std::size_t targetSlash = origin.target.find('/', at + 3);
    origin.target = targetSlash == std::string::npos ? "/" : origin.target.substr(targetSlash);
  }
  // Headers are a multimap, so every existing Host entry is erased before the authority goes in;
  // Serve routes by this header.
  origin.headers.erase("Host");
  origin.headers.emplace("Host", authority);
  return origin;
}

}  // namespace

void StandinServer::Dispatch(const httplib::Request& received, httplib::Response& response) {
  std::optional<httplib::Request> origin = OriginFormOf(received);
  const httplib::Request& request = origin ? *origin : received;
  try {
    Serve(request, response);
  } catch (const std::exception& error) {
    response.status = 500;
    response.set_content(error.what(), "text/plain");
  }
  if (options_.logRequests) {
    std::fprintf(stderr, "%s %s %s -> %d\n", request.method.c_str(), request.get_header_value("Host").c_str(),
                 request.path.c_str(), response.status);
  }
}

void StandinServer::Serve(const httplib::Request& request, httplib::Response& response) {
  if (options_.testControl) {
    // Control requests are handled before recording, so they never appear among recorded requests
    // and never consume canned answers or delays.
    if (request.path.starts_with(kControlPrefix)) {
      control_.Handle(request, response, store_);
      return;
    }
    control_.Record(request);
    // The answer is chosen on arrival: canned answers queued while the
    // request waits belong to the requests after it.
    std::optional<CannedAnswer> canned = control_.TakeCanned(request.path);
    TestControl::Delay delay = control_.TakeDelay(request.path);
    control_.WaitIfHeld(request.path);
    control_.WaitOut(delay);
    if (canned) {
      response.status = canned->status;
      response.set_content(canned->body, canned->contentType);
      return;
    }
  }
  // A host with no role, or a method and path not registered for that role, both end in a bare
  // 404.
  std::optional<HostRole> host = HostRoleOf(request.get_header_value("Host"));
  const Endpoint* endpoint = host ? endpoints_.Find(request.method, request.path, *host) : nullptr;
  if (!endpoint) {
    response.status = 404;
    return;
  }
  Call call(request, response, store_, brand_);
  // Token endpoints run only with a user id from AuthenticatedUser; without one the refusal is
  // answered and the handler is skipped.
  if (endpoint->access == Access::kToken) {
    std::optional<std::int64_t> userId = AuthenticatedUser(call, store_);
    if (!userId) {
      call.AnswerTokenRefused();
      return;
    }
    call.SetUserId(*userId);
  }
  endpoint->handler(call);
}

}  // namespace standin
