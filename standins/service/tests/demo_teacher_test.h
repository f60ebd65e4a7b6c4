// A stand-in program of the test's own, the demo teacher's authentication
// query for it, and GETs to any of its hosts over 127.0.0.1.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"

class DemoTeacherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    authQuery_ = service_.AuthQueryFor("demo", standin::demo::kTeacherPassword);
    ASSERT_FALSE(authQuery_.empty());
  }

  httplib::Result Get(const std::string& host, const std::string& target) const {
    httplib::Client client("127.0.0.1", service_.port());
    return client.Get(target.c_str(), httplib::Headers{{"Host", host}});
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, false}};
  std::string authQuery_;
};
