// The program's way to the picture C module: opened with the first picture
// C, not before; its pictures are the bytes the in-process scaling made
// (the codec's decode, area averaging, the codec's JPEG at its default
// quality); a module that is missing or not the module leaves the crop as it
// is, with a log line naming why, never a crash.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "correct/picture_c_library.h"
#include "correct/unit_test_correct.h"
#include "shell/log_file.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "vezezevora/codec/image_codec.h"

namespace {

class PictureCModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = LogPath();
    ASSERT_TRUE(UserLog().Open(log_));
  }
  void TearDown() override { SetPictureCModulePath(testenv::BuildPath(PICTURE_C_MODULE_PATH)); }

  // The log opens once a process and stays where it opened, so each test
  // reads only what it added. Made by the first case, inside the private
  // tree: made before main, it would lie outside it and outlive the run.
  static std::string LogPath() {
    static const std::string path = testenv::MakeTempDir("log") + "/user.log";
    return path;
  }

  std::string log_;
};

// A crop as the card library writes one: JPEG from the codec.
std::string CropBytes(const cv::Mat& image) {
  std::vector<unsigned char> jpeg;
  EXPECT_TRUE(image_codec::EncodeJpeg(image, &jpeg));
  return std::string(jpeg.begin(), jpeg.end());
}

// Picture C as the correction made it in process before the module.
std::string ScaledInProcess(const std::string& crop) {
  const cv::Mat image = image_codec::Decode(crop, image_codec::Colour::kAsStored);
  const std::int64_t height = static_cast<std::int64_t>(image.rows) * kCropCMaxWidth / image.cols;
  cv::Mat thumbnail;
  cv::resize(image, thumbnail, cv::Size(kCropCMaxWidth, static_cast<int>(std::max<std::int64_t>(height, 1))), 0, 0,
             cv::INTER_AREA);
  std::vector<unsigned char> jpeg;
  EXPECT_TRUE(image_codec::EncodeJpeg(thumbnail, &jpeg));
  return std::string(jpeg.begin(), jpeg.end());
}

cv::Mat Noise(int width, int height, int type) {
  cv::Mat image(height, width, type);
  cv::RNG rng(width * 31 + height);
  rng.fill(image, cv::RNG::UNIFORM, 0, 256);
  return image;
}

TEST_F(PictureCModuleTest, OpenedByTheFirstPictureCWhichKeepsItsBytes) {
  const std::string module = testenv::BuildPath(PICTURE_C_MODULE_PATH);
  EXPECT_EQ(dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "loaded before any picture C";
  const std::size_t logged = testenv::ReadFile(log_).size();
  const struct {
    const char* name;
    cv::Mat image;
  } cases[] = {
      {"grey 1200x900", Noise(1200, 900, CV_8UC1)},
      {"colour 1000x333", Noise(1000, 333, CV_8UC3)},
      {"grey 1601x1", Noise(1601, 1, CV_8UC1)},
      {"colour 2400x3000", Noise(2400, 3000, CV_8UC3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = testenv::MakeTempDir("crop");
    const std::string crop = CropBytes(c.image);
    testenv::WriteFile(folder + "/crop_2.jpg", crop);
    ASSERT_TRUE(StoreCropAsPictureC(folder + "/crop_2.jpg", folder + "/C.jpg"));
    EXPECT_EQ(testenv::ReadFile(folder + "/C.jpg"), ScaledInProcess(crop));
    EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"C.jpg"});
  }
  void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr);
  if (loaded) dlclose(loaded);
  const std::string added = testenv::ReadFile(log_).substr(logged);
  EXPECT_EQ(added.find("图片C"), std::string::npos) << added;
}

TEST_F(PictureCModuleTest, WithoutTheModuleTheCropIsMovedAsItIsAndTheReasonLogged) {
  const std::string folder = testenv::MakeTempDir("lib");
  testenv::WriteFile(folder + "/not-elf.so", "MZ this is no library");
  struct Case {
    const char* name;
    std::string path;
    const char* reason;  // part of the logged line
  };
  const Case cases[] = {
      {"renamed away", folder + "/libbrelo_picture_c.so", "libbrelo_picture_c.so"},
      {"not a library", folder + "/not-elf.so", "not-elf.so"},
      {"another library", "libz.so.1", "brelo_picture_c_shrink"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPictureCModulePath(c.path);
    const std::string work = testenv::MakeTempDir("crop");
    const std::string crop = CropBytes(Noise(1200, 900, CV_8UC1));
    testenv::WriteFile(work + "/crop_2.jpg", crop);
    const std::string before = testenv::ReadFile(log_);
    EXPECT_TRUE(StoreCropAsPictureC(work + "/crop_2.jpg", work + "/C.jpg"));
    EXPECT_EQ(testenv::ReadFile(work + "/C.jpg"), crop) << "kept whole, as a crop that cannot be decoded";
    EXPECT_EQ(testenv::FolderEntries(work), std::vector<std::string>{"C.jpg"});
    const std::string added = testenv::ReadFile(log_).substr(before.size());
    EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
    EXPECT_NE(added.find("图片C缩小模块无法加载"), std::string::npos) << added;
    EXPECT_NE(added.find(c.reason), std::string::npos) << added;

    EXPECT_FALSE(StoreCropAsPictureC(work + "/gone.jpg", work + "/C.jpg")) << "a missing crop still fails";
    EXPECT_EQ(testenv::ReadFile(work + "/C.jpg"), crop);
  }
}

}  // namespace
