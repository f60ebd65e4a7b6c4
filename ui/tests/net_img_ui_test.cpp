// ZNetImgUI in offscreen windows with pictures from the stand-in service:
// the default picture until the download ends, then the downloaded head
// image; the default kept after a failed download; a second control of the
// same address served from the cache without a second download; two
// controls of one window switching together; cache files of 0 bytes
// fetched again; and where the cache folder and its files are.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "shell/helpers_digest.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "ui/net_img_down_load_center.h"
#include "ui/net_img_ui.h"

namespace {

using standin::testing::StandinServiceProcess;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kDefaultColor = 0xFFCC2233;
constexpr POINT kCorner = {12, 12};  // inside the control, on the picture's background

std::string AvatarUrl(long userId) {
  return "http://download.brelo.example/avatar/" + std::to_string(userId) + ".png";
}
std::string AvatarPath(long userId) { return "/avatar/" + std::to_string(userId) + ".png"; }

// The colour of a PNG file at a pixel, as 0xAARRGGBB; 0 when unreadable.
DWORD PngPixel(const std::string& path, int x, int y) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  DWORD pixel = 0;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  cairo_surface_destroy(surface);
  return pixel;
}

class NetImgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->Load());
    ASSERT_TRUE(service.IsRunning()) << service.error();
    cacheFolder = testenv::MakeTempDir("cache") + "/img";
    ZNetImgUI::SetCacheFolder(cacheFolder);
    defaultImage = testenv::MakeTempDir("skin") + "/default_head.png";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0xCC / 255.0, 0x22 / 255.0, 0x33 / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, defaultImage.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
  }
  void TearDown() override {
    windows.clear();
    ZNetImgDownLoadCenter::Get().Term();
  }

  // A 120 x 70 white window with a 48 x 48 control per address at
  // (10 + 60 i, 10), named "img0", "img1", ...
  WindowDriver& Show(const std::vector<std::string>& urls) {
    auto window = std::make_unique<TestWindow>([&, urls](CPaintManagerUI&) {
      auto* root = new CContainerUI;
      root->SetBkColor(kWhite);
      for (size_t i = 0; i < urls.size(); ++i) {
        auto* image = new ZNetImgUI(defaultImage, urls[i]);
        image->SetName("img" + std::to_string(i));
        image->SetFloat(true);
        image->SetFixedXY({static_cast<LONG>(10 + 60 * i), 10});
        image->SetFixedWidth(48);
        image->SetFixedHeight(48);
        root->Add(image);
      }
      return root;
    });
    EXPECT_TRUE(window->CreateSized(130, 70));
    drivers.push_back(std::make_unique<WindowDriver>(*window));
    windows.push_back(std::move(window));
    return *drivers.back();
  }

  // Pumps this thread's messages until the condition holds.
  bool PumpUntil(WindowDriver& driver, const std::function<bool()>& done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < limit) {
      driver.Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Waits for a download's request to reach the service and for its
  // outcome to come back to the window.
  void SettleDownload(WindowDriver& driver, const std::string& path, size_t requests = 1) {
    ASSERT_TRUE(PumpUntil(driver, [&] { return service.RequestsTo(path).size() >= requests; }));
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    PumpUntil(driver, [&] { return std::chrono::steady_clock::now() > until; });
  }

  ZNetImgUI* Image(WindowDriver& driver, int index) { return driver.Find<ZNetImgUI>("img" + std::to_string(index)); }

  StandinServiceProcess service;
  std::string cacheFolder;
  std::string defaultImage;
  std::vector<std::unique_ptr<TestWindow>> windows;
  std::vector<std::unique_ptr<WindowDriver>> drivers;
};

TEST_F(NetImgTest, ShowsTheDefaultUntilTheDownloadedHeadImageArrives) {
  const std::string url = AvatarUrl(1000086);
  const std::string local = ZNetImgUI::GetLocalPath(url);
  WindowDriver& driver = Show({url});
  ZNetImgUI* image = Image(driver, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetClass(), "ZNetImgUI");
  EXPECT_EQ(image->GetInterface("ZNetImg"), image);
  EXPECT_FALSE(image->IsEllipseDrawImage());
  EXPECT_EQ(driver.PixelAt(kCorner), kDefaultColor);

  ASSERT_TRUE(PumpUntil(driver, [&] { return image->GetBkImage() == local; }));
  DWORD expected = PngPixel(local, 2, 2);
  ASSERT_NE(expected, 0u);
  EXPECT_NE(expected, kDefaultColor);
  EXPECT_EQ(driver.PixelAt(kCorner), expected);
  EXPECT_EQ(service.RequestsTo(AvatarPath(1000086)).size(), 1u);
  EXPECT_EQ(testenv::FolderEntries(cacheFolder), std::vector<std::string>{GetStringMd5(url)});

  // Another window with the same address: from the cache, no download.
  WindowDriver& second = Show({url});
  EXPECT_EQ(Image(second, 0)->GetBkImage(), local);
  EXPECT_EQ(second.PixelAt(kCorner), expected);
  SettleDownload(second, AvatarPath(1000086));
  EXPECT_EQ(service.RequestsTo(AvatarPath(1000086)).size(), 1u);
}

TEST_F(NetImgTest, AFailedDownloadKeepsTheDefaultPicture) {
  const std::string url = "http://download.brelo.example/avatar/nobody.png";
  WindowDriver& driver = Show({url});
  SettleDownload(driver, "/avatar/nobody.png");
  EXPECT_EQ(Image(driver, 0)->GetBkImage(), defaultImage);
  EXPECT_EQ(driver.PixelAt(kCorner), kDefaultColor);
  EXPECT_TRUE(testenv::FolderEntries(cacheFolder).empty());

  // Loading it again tries again, since no complete file exists.
  Image(driver, 0)->LoadUrl(url);
  SettleDownload(driver, "/avatar/nobody.png", 2);
  EXPECT_EQ(driver.PixelAt(kCorner), kDefaultColor);
}

TEST_F(NetImgTest, TwoControlsOfOneAddressSwitchTogether) {
  const std::string url = AvatarUrl(2000003);
  WindowDriver& driver = Show({url, url});
  const std::string local = ZNetImgUI::GetLocalPath(url);
  ASSERT_TRUE(PumpUntil(driver, [&] {
    return Image(driver, 0)->GetBkImage() == local && Image(driver, 1)->GetBkImage() == local;
  }));
  DWORD expected = PngPixel(local, 2, 2);
  EXPECT_EQ(driver.PixelAt(kCorner), expected);
  EXPECT_EQ(driver.PixelAt({kCorner.x + 60, kCorner.y}), expected);
}

TEST_F(NetImgTest, EmptyCacheFilesAreFetchedAgainAndOthersShownAsTheyAre) {
  const std::string emptyUrl = AvatarUrl(2000010);
  const std::string tinyUrl = AvatarUrl(2000011);
  testenv::WriteFile(ZNetImgUI::GetLocalPath(emptyUrl), "");
  testenv::WriteFile(ZNetImgUI::GetLocalPath(tinyUrl), "x");
  WindowDriver& driver = Show({emptyUrl, tinyUrl});
  EXPECT_EQ(Image(driver, 1)->GetBkImage(), ZNetImgUI::GetLocalPath(tinyUrl));
  ASSERT_TRUE(PumpUntil(driver, [&] { return Image(driver, 0)->GetBkImage() == ZNetImgUI::GetLocalPath(emptyUrl); }));
  EXPECT_GT(testenv::ReadFile(ZNetImgUI::GetLocalPath(emptyUrl)).size(), 100u);
  SettleDownload(driver, AvatarPath(2000010));
  EXPECT_EQ(service.RequestsTo(AvatarPath(2000010)).size(), 1u);
  EXPECT_TRUE(service.RequestsTo(AvatarPath(2000011)).empty());
  // A picture that cannot be decoded paints nothing over the white page.
  EXPECT_EQ(driver.PixelAt({kCorner.x + 60, kCorner.y}), kWhite);
}

// An address in the map is shown from its remembered file, even when that
// file has gone: the disk is not looked at, nothing is downloaded again.
TEST_F(NetImgTest, AnAddressInTheMapDoesNotTouchTheDisk) {
  const std::string url = AvatarUrl(2000020);
  WindowDriver& driver = Show({url});
  const std::string local = ZNetImgUI::GetLocalPath(url);
  ASSERT_TRUE(PumpUntil(driver, [&] { return Image(driver, 0)->GetBkImage() == local; }));
  ASSERT_EQ(std::remove(local.c_str()), 0);
  WindowDriver& again = Show({url});
  EXPECT_EQ(Image(again, 0)->GetBkImage(), local);
  SettleDownload(again, AvatarPath(2000020));
  EXPECT_EQ(service.RequestsTo(AvatarPath(2000020)).size(), 1u);
  // An empty address changes nothing.
  Image(again, 0)->LoadUrl("");
  EXPECT_EQ(Image(again, 0)->GetUrl(), url);
}

// The map belongs to its cache folder: in another folder the picture is
// downloaded again, into that folder; set again, the same folder keeps it.
TEST_F(NetImgTest, AnotherCacheFolderDownloadsItsOwnPictures) {
  const std::string url = AvatarUrl(2000040);
  WindowDriver& driver = Show({url});
  const std::string first = ZNetImgUI::GetLocalPath(url);
  ASSERT_TRUE(PumpUntil(driver, [&] { return Image(driver, 0)->GetBkImage() == first; }));
  ZNetImgUI::SetCacheFolder(cacheFolder);
  WindowDriver& same = Show({url});
  EXPECT_EQ(Image(same, 0)->GetBkImage(), first);

  const std::string other = testenv::MakeTempDir("cache") + "/img";
  ZNetImgUI::SetCacheFolder(other);
  const std::string second = ZNetImgUI::GetLocalPath(url);
  ASSERT_EQ(second.rfind(other + "/", 0), 0u) << second;
  WindowDriver& again = Show({url});
  EXPECT_EQ(Image(again, 0)->GetBkImage(), defaultImage) << "not the first folder's file";
  ASSERT_TRUE(PumpUntil(again, [&] { return Image(again, 0)->GetBkImage() == second; }));
  EXPECT_GT(testenv::ReadFile(second).size(), 100u);
  EXPECT_EQ(service.RequestsTo(AvatarPath(2000040)).size(), 2u);
}

// The centre tells only the window of the most recently initialised
// control; a control elsewhere keeps its default until it is loaded again.
TEST_F(NetImgTest, OnlyTheNotifyWindowLearnsOfTheDownload) {
  const std::string url = AvatarUrl(2000030);
  const std::string local = ZNetImgUI::GetLocalPath(url);
  // Held until the second window is up: a quick answer would otherwise
  // reach the first window while it was still the one told.
  ASSERT_TRUE(service.HoldNext(AvatarPath(2000030)));
  WindowDriver& first = Show({url});
  WindowDriver& second = Show({AvatarUrl(2000031)});
  EXPECT_EQ(ZNetImgDownLoadCenter::Get().GetNotifyWindow(), second.Hwnd());
  ASSERT_TRUE(service.Release(AvatarPath(2000030)));
  ASSERT_TRUE(PumpUntil(second, [&] { return Image(second, 0)->GetBkImage() != defaultImage; }));
  // The file is moved into place before the message goes out.
  ASSERT_TRUE(PumpUntil(first, [&] { return testenv::ReadFile(local).size() > 100; }));
  SettleDownload(first, AvatarPath(2000030));
  EXPECT_EQ(Image(first, 0)->GetBkImage(), defaultImage);
  Image(first, 0)->LoadUrl(url);
  EXPECT_EQ(Image(first, 0)->GetBkImage(), local);
  EXPECT_EQ(first.PixelAt(kCorner), PngPixel(local, 2, 2));
}

TEST(NetImgCacheFolder, IsMadeOrFallsBackToTheDocumentsFolder) {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->Load());
  std::string made = testenv::MakeTempDir("cache") + "/a/b/img";
  ZNetImgUI::SetCacheFolder(made);
  EXPECT_EQ(ZNetImgUI::GetCacheFolder(), made);
  EXPECT_EQ(ZNetImgUI::GetLocalPath("http://x.example/p.png"), made + "/" + GetStringMd5("http://x.example/p.png"));

  std::string blocker = testenv::MakeTempDir("cache") + "/file";
  testenv::WriteFile(blocker, "not a folder");
  ZNetImgUI::SetCacheFolder(blocker + "/img");
  EXPECT_EQ(ZNetImgUI::GetCacheFolder(), CProjectModuleController::GetInstance()->GetDocumentsProjectPath() + "/img");
}

}  // namespace
