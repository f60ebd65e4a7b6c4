// The service's link to the signed-in teacher: the answers without one, and
// a link that ends taking away only itself, so the user object's ending
// never removes a link installed after it.
#include "service/service_user_link.h"

#include <gtest/gtest.h>

#include "service/tests/fake_user_link.h"

namespace {

using service_test::FakeUserLink;

TEST(ServiceUserLink, WithoutALinkTheServiceIsOnlineForNobody) {
  webapi::SetServiceUserLink(nullptr);
  EXPECT_FALSE(webapi::IsOffline());
  EXPECT_EQ(webapi::SignedInUserId(), 0);
  // Nobody to tell: both are dropped.
  webapi::NotifyTokenInvalid();
  webapi::SetBoundMobile("13912345678");
}

TEST(ServiceUserLink, TheInstalledLinkAnswersAndARemovedOneTakesAwayOnlyItself) {
  FakeUserLink first;
  FakeUserLink second;
  first.SetUserId(1);
  second.SetUserId(2);
  second.SetOffline(true);
  webapi::SetServiceUserLink(&first);
  webapi::SetServiceUserLink(&second);

  webapi::RemoveServiceUserLink(&first);  // no longer the installed one
  EXPECT_EQ(webapi::SignedInUserId(), 2);
  EXPECT_TRUE(webapi::IsOffline());
  webapi::SetBoundMobile("13800000000");
  webapi::NotifyTokenInvalid();
  EXPECT_EQ(second.BoundMobile(), "13800000000");
  EXPECT_EQ(second.TokenNotices(), 1);
  EXPECT_EQ(first.BoundMobile(), "");
  EXPECT_EQ(first.TokenNotices(), 0);

  webapi::RemoveServiceUserLink(&second);
  EXPECT_EQ(webapi::SignedInUserId(), 0);
  EXPECT_FALSE(webapi::IsOffline());
}

}  // namespace
