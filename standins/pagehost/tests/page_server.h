// Loopback pages for the page manager's screen tests, each one colour from
// its path: /red, /blue, /green.
#pragma once

#include <string>

#include "platform/http/tests/local_servers.h"

class PageServer {
 public:
  // The route and its handler are registered before Start, so the server answers the three paths
  // from its first request.
  PageServer() {
    // The capture group admits only red, blue and green, and request.matches[1] holds the bare
    // name, so /blue gives "blue". That name starts both the title and the paragraph, and it picks
    // the background.
    http_.server().Get("/(red|blue|green)", [](const httplib::Request& request, httplib::Response& response) {
      std::string name = request.matches[1];
      // The route lets only green reach the last branch, which is why that branch needs no test of
      // its own.
      std::string colour = name == "red" ? "#dc2626" : name == "blue" ? "#1d4ed8" : "#16a34a";
      response.set_content("<html><head><meta charset='utf-8'><title>" + name +
                               " 页面</title></head><body style='margin:0;background:" + colour +
                               ";color:#fff;font:20px sans-serif'><p style='margin:16px'>" + name +
                               " · 三年级二班 英语作业</p></body></html>",
                           "text/html; charset=utf-8");
    });
    http_.Start();
  }
  std::string Url(const std::string& path) const { return http_.Url(path); }

 private:
  http::testing::LocalHttpServer http_;
};
