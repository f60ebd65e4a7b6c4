// The stand-in's request dispatcher; see standin_server.h.
#include "standins/service/standin_server.h"

#include <cstdio>
#include <exception>

#include "standins/service/endpoints.h"
#include "standins/service/service_hosts.h"
#include "standins/service/token_auth.h"

namespace standin {

StandinServer::StandinServer(StandinStore& store, BrandInfo brand, ServerOptions options)
    : store_(store), brand_(std::move(brand)), options_(options) {
  AddAllEndpoints(endpoints_);
  auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
    Dispatch(request, response);
  };
  server_.Get(".*", dispatch);
  server_.Post(".*", dispatch);
}

int StandinServer::Bind(const std::string& address, int port) {
  if (port == 0) return server_.bind_to_any_port(address);
  return server_.bind_to_port(address, port) ? port : -1;
}

bool StandinServer::Run() { return server_.listen_after_bind(); }

void StandinServer::Stop() {
  // Held requests would keep their worker threads from being joined.
  control_.ReleaseAll();
  server_.stop();
}

void StandinServer::Dispatch(const httplib::Request& request, httplib::Response& response) {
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
    if (request.path.starts_with(kControlPrefix)) {
      control_.Handle(request, response, store_);
      return;
    }
    control_.Record(request);
    // The answer is chosen on arrival: canned answers queued while the
    // request waits belong to the requests after it.
    std::optional<CannedAnswer> canned = control_.TakeCanned(request.path);
    control_.WaitIfHeld(request.path);
    if (canned) {
      response.status = canned->status;
      response.set_content(canned->body, canned->contentType);
      return;
    }
  }
  std::optional<HostRole> host = HostRoleOf(request.get_header_value("Host"));
  const Endpoint* endpoint = host ? endpoints_.Find(request.method, request.path, *host) : nullptr;
  if (!endpoint) {
    response.status = 404;
    return;
  }
  Call call(request, response, store_, brand_);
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
