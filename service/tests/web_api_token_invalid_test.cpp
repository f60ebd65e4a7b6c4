// Which answers refuse the token: a GET whose body is exactly "401" and a
// POST answered with status 401. Bodies that merely contain 401 are answers
// like any other; POST statuses other than 200, 30x and 401 give nothing.
// How a refusal reaches the windows is the user object's side, tested
// with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/service_http.h"
#include "service/service_url.h"
#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_hosts.h"

namespace {

using service_test::kClassCreatePath;

constexpr char kClassListPath[] = "/v4/relation/class/get_my_classes";

class TokenRefusalTest : public service_test::SignedInTest {
 protected:
  std::string PostUrl() const { return service_test::ClassCreateUrl(*client_); }

  service_test::TokenNotices notices_;
};

TEST_F(TokenRefusalTest, OnlyABodyOfExactly401IsARefusal) {
  std::string url = webapi::ServiceUrl(webapi::WorkHost(), "/v4/relation/class/get_my_classes?",
                                       client_->GetAuthQuery())
                        .str();
  for (const std::string body : {"401 ", R"({"ret":401,"errcode":401,"msg":"401"})", "4010"}) {
    SCOPED_TRACE(body);
    ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 200, body));
    EXPECT_EQ(webapi::HttpGet(url), body);
  }
  EXPECT_EQ(notices_.count(), 0);
}

TEST_F(TokenRefusalTest, PostKeepsEveryByteOfAcceptedAnswersOnly) {
  struct Case {
    int status;
    std::string body;
    std::string expected;
  };
  const std::string withZero("{\"a\":\0\"b\"}", 10);
  const std::vector<Case> cases{
      {200, withZero, withZero},
      {302, "moved", "moved"},
      {301, "moved for good", "moved for good"},
      {204, "", ""},
      {404, "gone", ""},
      {500, "broken", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ASSERT_TRUE(service_.QueueCannedAnswer(kClassCreatePath, c.status, c.body));
    EXPECT_EQ(webapi::HttpPost(PostUrl(), "", nullptr), c.expected);
  }
  EXPECT_EQ(notices_.count(), 0);
}

}  // namespace
