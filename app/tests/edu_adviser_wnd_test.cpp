// The adviser window against the stand-in service: it asks for the advisers
// of the teacher's schools (ids joined by commas) while it opens and shows
// the first; no school, an empty list or a refusal leave the empty card
// with its default pictures.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "service/tests/service_test_support.h"
#include "app/edu_adviser_wnd.h"
#include "app/tests/frame_test_support.h"
#include "testing/tree_paths.h"
#include "ui/net_img_down_load_center.h"
#include "ui/net_img_ui.h"
#include "userdata/tests/signed_in_user_support.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::WindowDriver;

// Service path of the adviser request. The recorded requests to it are counted and read.
constexpr char kAdviserPath[] = "/v5/service/get_vpane_advisor";

TEST(AdviserSchoolIds, AreJoinedByCommasWithoutTrailingComma) {
  struct Case {
    std::vector<std::int64_t> ids;
    std::string text;
  };
  // No ids give an empty text. Otherwise there is one comma between ids and none at the end.
  const Case cases[] = {{{}, ""}, {{101}, "101"}, {{101, 205}, "101,205"}, {{101, 205, 3}, "101,205,3"}};
  for (const Case& c : cases) EXPECT_EQ(CMyEduAdviserWnd::JoinSchoolIds(c.ids), c.text);
}

class AdviserWindow : public userdata_test::SignedInTest {
 protected:
  void SetUp() override {
    userdata_test::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(service_.ForgetRequests());
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    // Pictures are cached in a fresh temporary folder, so every download really happens.
    ZNetImgUI::SetCacheFolder(testenv::MakeTempDir("img"));
    // An owner for the windows that ignores all messages.
    owner = win::CreateMessageWindow({"AdviserOwner", "", nullptr, 0, 0},
                                     [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    ASSERT_NE(owner, nullptr);
  }
  void TearDown() override {
    // The download center stops before its windows' owner goes away.
    ZNetImgDownLoadCenter::Get().Term();
    win::DestroyWindow(owner);
  }

  HWND owner = nullptr;
};

// When there is no network image by that name, a marker text is returned instead, so the
// comparison fails with a readable value.
std::string UrlOf(WindowDriver& driver, const char* name) {
  auto* image = driver.Find<ZNetImgUI>(name);
  return image ? image->GetUrl() : "(no network image " + std::string(name) + ")";
}

struct Card {
  std::string name, phone, qq, remarks, remarksTip, photoImage, codeImage;
};

// The texts of the card's fields plus the remarks tooltip and the two background images, read
// right after creation.
Card ReadCard(WindowDriver& driver) {
  return {driver.Find("ui_ctrl_label_myeduadviserwnd_name")->GetText(),
          driver.Find("ui_ctrl_richedit_myeduadviserwnd_phone")->GetText(),
          driver.Find("ui_ctrl_richedit_myeduadviserwnd_QQ")->GetText(),
          driver.Find("ui_ctrl_richedit_myeduadviserwnd_remarks")->GetText(),
          driver.Find("ui_ctrl_richedit_myeduadviserwnd_remarks")->GetToolTip(),
          driver.Find("ui_ctrl_img_myeduadviserwnd_userphoto")->GetBkImage(),
          driver.Find("ui_ctrl_img_myeduadviserwnd_QRcode")->GetBkImage()};
}

TEST_F(AdviserWindow, ShowsTheFirstAdviserOfTheTeachersSchools) {
  struct Case {
    std::vector<std::int64_t> schools;
    std::string sent;
    std::string name, phone, qq, remarks;
    std::string photo, code;
  };
  const std::string assets = "http://download.brelo.example/adviser/";
  // With two schools the card shows 3101's adviser, and 3102 alone shows its own. No school still
  // sends one request with an empty id list. An unknown school gets the empty card.
  const Case cases[] = {
      {{3101, 3102}, "3101,3102", "周晓明", "13700003001", "3001300130", "负责黄浦区小学的教学服务",
       assets + "3001.png", assets + "3001-qr.png"},
      {{3102}, "3102", "孙蕾", "13700003002", "3002300230", "负责西湖区初中的教学服务", assets + "3002.png", assets + "3002-qr.png"},
      {{}, "", "", "", "", "", "", ""},
      {{9999}, "9999", "", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    ASSERT_TRUE(service_.ForgetRequests());
    CMyEduAdviserWnd window(c.schools);
    ASSERT_TRUE(window.Create(owner, "", kDialogStyle, 0));
    WindowDriver driver(window);
    // Exactly one request is made during Create. Its sIds parameter carries the joined ids.
    std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kAdviserPath);
    ASSERT_EQ(sent.size(), 1u) << "asked once, while opening";
    EXPECT_EQ(sent[0].params["sIds"], c.sent);
    Card card = ReadCard(driver);
    EXPECT_EQ(card.name, c.name);
    EXPECT_EQ(card.phone, c.phone);
    EXPECT_EQ(card.qq, c.qq);
    EXPECT_EQ(card.remarks, c.remarks);
    EXPECT_EQ(card.remarksTip, c.remarks);
    EXPECT_EQ(UrlOf(driver, "ui_ctrl_img_myeduadviserwnd_userphoto"), c.photo);
    EXPECT_EQ(UrlOf(driver, "ui_ctrl_img_myeduadviserwnd_QRcode"), c.code);
    // The default pictures stay until the adviser's own have loaded.
    EXPECT_NE(card.photoImage.find("about/myedu_defualtphoto.png"), std::string::npos) << card.photoImage;
    EXPECT_NE(card.codeImage.find("brandRelatedImage/log.png"), std::string::npos) << card.codeImage;
    window.Close(1);
    win::PumpMessages();
  }
}

TEST_F(AdviserWindow, ARefusalOrABrokenAnswerLeavesTheCardEmpty) {
  // A refusal with a nonzero ret, a body that is not JSON, and an empty body. Each one leaves the
  // card empty.
  const char* answers[] = {R"({"ret":1,"errcode":9,"msg":"顾问服务暂停","data":null})", "not json", ""};
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    // The queued answer is served for the next request to the adviser path, which comes from the
    // window's creation.
    ASSERT_TRUE(service_.QueueCannedAnswer(kAdviserPath, 200, answer));
    CMyEduAdviserWnd window({3101});
    ASSERT_TRUE(window.Create(owner, "", kDialogStyle, 0));
    WindowDriver driver(window);
    Card card = ReadCard(driver);
    EXPECT_EQ(card.name, "");
    EXPECT_EQ(card.phone, "");
    EXPECT_EQ(UrlOf(driver, "ui_ctrl_img_myeduadviserwnd_userphoto"), "");
    window.Close(1);
    win::PumpMessages();
  }
}

TEST_F(AdviserWindow, RunsModallyOverItsOwnerUntilTheCloseButton) {
  CMyEduAdviserWnd window({3101, 3102});
  bool clicked = false;
  std::function<void()> closeWhenShown;
  // Reposts itself to the owner until the window exists, is visible and shows an adviser name.
  // Only then does it check the name and click close.
  closeWhenShown = [&] {
    // The service is asked inside the creation; the click waits for the card.
    CControlUI* name = window.GetHWND() ? window.GetPaintManager().FindControl("ui_ctrl_label_myeduadviserwnd_name")
                                        : nullptr;
    if (!name || !win::IsWindowVisible(window.GetHWND()) || name->GetText().empty()) {
      win::PostTask(owner, closeWhenShown);
      return;
    }
    WindowDriver driver(window);
    EXPECT_EQ(driver.Find("ui_ctrl_label_myeduadviserwnd_name")->GetText(), "周晓明");
    clicked = driver.Click("btnClose");
  };
  win::PostTask(owner, closeWhenShown);
  // The close button ends the modal loop with code 1. Afterwards the window has no handle left.
  EXPECT_EQ(window.DoModal(owner), 1u);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(window.GetHWND(), nullptr);
}

TEST_F(AdviserWindow, TheDownloadHostDrawsAdviserPicturesAndRefusesOtherNames) {
  struct Case {
    const char* target;
    int status;
  };
  // The picture host serves names made of digits with an optional "-qr" before ".png". A
  // thirteen-digit name, a missing number, another extension, a doubled suffix and an encoded path
  // are refused with 404.
  const Case cases[] = {{"/adviser/3001.png", 200},       {"/adviser/3001-qr.png", 200},
                        {"/adviser/77.png", 200},         {"/adviser/abc.png", 404},
                        {"/adviser/3001.jpg", 404},       {"/adviser/-qr.png", 404},
                        {"/adviser/.png", 404},           {"/adviser/1234567890123.png", 404},
                        {"/adviser/3001-qr-qr.png", 404}, {"/adviser/..%2F3001.png", 404}};
  httplib::Client http("127.0.0.1", service_.port());
  std::string photo;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    httplib::Result answer = http.Get(c.target, httplib::Headers{{"Host", "download.brelo.example"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    if (c.status != 200) continue;
    EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png");
    // The body must start with the eight-byte PNG signature.
    EXPECT_EQ(answer->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    if (std::string(c.target) == "/adviser/3001.png") photo = answer->body;
  }
  // The same adviser always gets the same picture, and the code differs from the photo.
  httplib::Result again = http.Get("/adviser/3001.png", httplib::Headers{{"Host", "download.brelo.example"}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, photo);
  httplib::Result code = http.Get("/adviser/3001-qr.png", httplib::Headers{{"Host", "download.brelo.example"}});
  ASSERT_TRUE(code);
  EXPECT_NE(code->body, photo);
}

TEST_F(AdviserWindow, AsksForTheSignedInTeachersSchools) {
  CMyEduAdviserWnd window;
  ASSERT_TRUE(window.Create(owner, "", kDialogStyle, 0));
  WindowDriver driver(window);
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kAdviserPath);
  ASSERT_EQ(sent.size(), 1u);
  // With no ids given, the window uses the signed-in teacher's schools, 3101 and 3102.
  EXPECT_EQ(sent[0].params["sIds"], "3101,3102");
  EXPECT_EQ(driver.Find("ui_ctrl_label_myeduadviserwnd_name")->GetText(), "周晓明");
  window.Close(1);
  win::PumpMessages();
}

TEST_F(AdviserWindow, ThePhotoAndTheCodeReplaceTheDefaultPicturesWhenLoaded) {
  CMyEduAdviserWnd window({3101});
  ASSERT_TRUE(window.Create(owner, "", kDialogStyle, 0));
  WindowDriver driver(window);
  auto* photo = driver.Find<ZNetImgUI>("ui_ctrl_img_myeduadviserwnd_userphoto");
  auto* code = driver.Find<ZNetImgUI>("ui_ctrl_img_myeduadviserwnd_QRcode");
  ASSERT_NE(photo, nullptr);
  ASSERT_NE(code, nullptr);
  // A picture has loaded once its background is the control's local file. The wait allows up to
  // 20000 ms for both.
  ASSERT_TRUE(win::PumpMessagesUntil(
      [&] {
        return photo->GetBkImage() == photo->GetLocalPathOfControl() &&
               code->GetBkImage() == code->GetLocalPathOfControl();
      },
      20000))
      << "the pictures never arrived: " << photo->GetBkImage() << " / " << code->GetBkImage();
  EXPECT_GT(testenv::ReadFile(photo->GetLocalPathOfControl()).size(), 100u);
  EXPECT_GT(testenv::ReadFile(code->GetLocalPathOfControl()).size(), 100u);
  // Each picture is fetched exactly once.
  EXPECT_EQ(service_.RequestsTo("/adviser/3001.png").size(), 1u);
  EXPECT_EQ(service_.RequestsTo("/adviser/3001-qr.png").size(), 1u);
  // The code is dark on light where the default logo was green.
  POINT centre = driver.CenterOf("ui_ctrl_img_myeduadviserwnd_QRcode");
  RECT rc = code->GetPos();
  int dark = 0;
  // Samples every second pixel of the code image and counts those whose low byte is under 0x40.
  // More than 200 dark samples means a code was drawn.
  for (int y = rc.top; y < rc.bottom; y += 2)
    for (int x = rc.left; x < rc.right; x += 2) dark += (driver.PixelAt({x, y}, x == rc.left && y == rc.top) & 0xff) < 0x40;
  EXPECT_GT(dark, 200) << "no code drawn around " << centre.x << "," << centre.y;
  driver.SavePng(frame_test::ArtifactPath("frame_adviser.png"));
  window.Close(1);
  win::PumpMessages();
}

}  // namespace
