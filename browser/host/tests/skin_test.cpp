// The host's skin archive as the build packs it: the three layouts are in
// it, and every picture that a layout or a run-time tab names is in it,
// decodes, fits the rectangles its image string cuts out of it and has a
// sharp twin for scale 2. A picture dropped from the skin, misspelt in a
// layout or drawn at the wrong size fails here rather than painting
// nothing in front of a teacher.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>
#include <string>
#include <vector>

#include "browser/host/skin/tab_images.h"
#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/image_string.h"
#include "platform/toolkit/resource_source.h"
#include "shell/zip_resource_source.h"
#include "testing/tree_paths.h"

namespace {

constexpr const char* kLayouts[] = {"xml/peliobrowser.xml", "xml/childpeliobrowser.xml", "xml/gifchildwnd.xml"};

struct NamedImage {
  std::string where;  // layout and control, for the failure message
  std::string attribute;
  std::string value;
  int frames = 1;  // an animation strip's frame count
};

bool IsImageAttribute(const std::string& name) {
  return name.size() >= 5 && name.compare(name.size() - 5, 5, "image") == 0;
}

void CollectImages(const pugi::xml_node& node, const std::string& layout, std::vector<NamedImage>* out) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string where = layout + " <" + child.name() + " name='" + child.attribute("name").value() + "'>";
    for (pugi::xml_attribute attribute : child.attributes()) {
      if (!IsImageAttribute(attribute.name()) || std::string(attribute.value()).empty()) continue;
      out->push_back({where, attribute.name(), attribute.value(), child.attribute("framecount").as_int(1)});
    }
    CollectImages(child, layout, out);
  }
}

std::string TwinName(const std::string& file) {
  std::string::size_type dot = file.rfind('.');
  return file.substr(0, dot) + "@2x" + file.substr(dot);
}

// Every failure the picture has, empty when it is sound.
std::vector<std::string> CheckImage(const toolkit::IResourceSource& archive, const NamedImage& image) {
  std::vector<std::string> faults;
  std::string error;
  auto info = toolkit::ParseImageString(image.value, &error);
  if (!info) return {"the image string does not parse: " + error};
  std::string name = toolkit::NormalizeResourceName(info->file);
  std::string bytes;
  if (!archive.Read(name, &bytes)) return {"'" + name + "' is not in the archive"};
  toolkit::ImagePtr picture = toolkit::DecodeImageBytes(bytes, std::nullopt);
  if (!picture) return {"'" + name + "' does not decode"};
  RECT whole{0, 0, picture->Width(), picture->Height()};
  RECT cut = info->source.value_or(whole);
  if (cut.left < 0 || cut.top < 0 || cut.right > whole.right || cut.bottom > whole.bottom || cut.IsEmpty())
    faults.push_back("the source rectangle lies outside the " + std::to_string(whole.right) + "x" +
                     std::to_string(whole.bottom) + " picture");
  if (info->corner.left + info->corner.right > cut.Width() || info->corner.top + info->corner.bottom > cut.Height())
    faults.push_back("the corner insets do not fit the " + std::to_string(cut.Width()) + "x" +
                     std::to_string(cut.Height()) + " picture");
  if (image.frames > 1 && cut.Width() % image.frames != 0)
    faults.push_back("a strip " + std::to_string(cut.Width()) + " wide does not split into " +
                     std::to_string(image.frames) + " frames");
  std::string twinBytes;
  if (!archive.Read(TwinName(name), &twinBytes)) {
    faults.push_back("'" + TwinName(name) + "' is not in the archive");
  } else if (toolkit::ImagePtr twin = toolkit::DecodeImageBytes(twinBytes, std::nullopt); !twin) {
    faults.push_back("'" + TwinName(name) + "' does not decode");
  } else if (twin->pixelWidth != 2 * picture->pixelWidth || twin->pixelHeight != 2 * picture->pixelHeight) {
    faults.push_back("'" + TwinName(name) + "' is not twice the size of '" + name + "'");
  }
  return faults;
}

class TasklaneSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_ = ZipResourceSource::Open(testenv::BuildPath(BRELO_TASKLANE_SKIN_ZIP));
    ASSERT_NE(archive_, nullptr) << testenv::BuildPath(BRELO_TASKLANE_SKIN_ZIP);
  }
  std::shared_ptr<ZipResourceSource> archive_;
};

TEST_F(TasklaneSkinTest, EveryPictureTheLayoutsAndTheTabsNameIsInTheArchiveAndSound) {
  std::vector<NamedImage> images;
  for (const char* layout : kLayouts) {
    SCOPED_TRACE(layout);
    std::string text;
    ASSERT_TRUE(archive_->Read(layout, &text)) << layout << " is not in the archive";
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_string(text.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    std::size_t before = images.size();
    CollectImages(document, layout, &images);
    if (std::string(layout) == "xml/peliobrowser.xml") {
      EXPECT_GT(images.size(), before) << "the host window's layout names no picture";
    }
  }
  for (const char* value : tasklane::skin::kTabImages) images.push_back({"a tab added at run time", "", value});

  std::set<std::string> files;
  for (const NamedImage& image : images) {
    for (const std::string& fault : CheckImage(*archive_, image))
      ADD_FAILURE() << image.where << " " << image.attribute << "=\"" << image.value << "\": " << fault;
    if (auto info = toolkit::ParseImageString(image.value)) files.insert(toolkit::NormalizeResourceName(info->file));
  }
  // The loading window plays a strip and the tabs close with a button: both
  // must have been among what was checked.
  EXPECT_TRUE(files.contains("res/loading.png"));
  EXPECT_TRUE(files.contains("res/guanbi_sel.png"));
}

// The check itself catches the faults it is there for.
TEST_F(TasklaneSkinTest, TheCheckFindsMissingMisfitAndUnsplittablePictures) {
  struct Case {
    NamedImage image;
    std::string fault;  // a part of the one fault expected
  } cases[] = {
      {{"", "", "res/no_such_picture.png"}, "is not in the archive"},
      {{"", "", "file='res/guanbi_sel.png' source='0,0,40,40'"}, "outside"},
      {{"", "", "file='res/guanbi_sel.png' corner='9,0,9,0'"}, "corner insets"},
      {{"", "", "res/guanbi_sel.png", 5}, "does not split"},
      {{"", "", "xml/peliobrowser.xml"}, "does not decode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image.value);
    std::vector<std::string> faults = CheckImage(*archive_, c.image);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
  }
}

}  // namespace
