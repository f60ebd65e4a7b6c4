// StandinServer: the HTTP side of the stand-in service. Every request goes
// through one dispatcher: the control endpoint (when enabled), a canned
// answer a test queued (given after any hold it armed), the host check (unknown hosts get a 404), the
// endpoint table, the authentication query, then the endpoint itself.
#pragma once

#include <httplib.h>

#include <string>

#include "standins/service/standin_brand.h"
#include "standins/service/standin_call.h"
#include "standins/service/standin_store.h"
#include "standins/service/test_control.h"

namespace standin {

struct ServerOptions {
  bool testControl = false;
  bool logRequests = false;  // one line per request on stderr
};

class StandinServer {
 public:
  StandinServer(StandinStore& store, BrandInfo brand, ServerOptions options);

  // Binds to the address; port 0 picks a free one. The port, or -1.
  int Bind(const std::string& address, int port);
  // Serves until Stop(); false when the server could not run.
  bool Run();
  void Stop();

 private:
  void Dispatch(const httplib::Request& request, httplib::Response& response);
  void Serve(const httplib::Request& request, httplib::Response& response);

  StandinStore& store_;
  BrandInfo brand_;
  ServerOptions options_;
  EndpointTable endpoints_;
  TestControl control_;
  httplib::Server server_;
};

}  // namespace standin
