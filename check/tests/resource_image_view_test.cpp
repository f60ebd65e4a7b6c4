// The self-study shelf in the checking tab of the offscreen main frame, with
// the demo teacher's books from the stand-in service: which cover a list
// selects, what a click tells the page (asynchronously, the class ids taken
// back from the copy-data registry), the cells' look, and covers that do
// not load keeping the default cover.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "check/resource_image_view.h"
#include "service/web_api_obj.h"
#include "shell/msg_store.h"
#include "testing/test_env.h"
#include "ui/net_img_down_load_center.h"
#include "ui/net_img_ui.h"
#include "userdata/testing/main_frame_fixture.h"

namespace {

constexpr char kShelfName[] = "shelf";
constexpr char kDemoClasses[] = "52011,52012,52013,52014";

struct Chosen {
  CControlUI* sender;
  std::int32_t productId;
  std::string classIds;
};

// The page's side of the notification: it takes the class ids back out of
// the registry, as the self-study page does.
class ChosenRecorder : public INotifyUI {
 public:
  void Notify(TNotifyUI& msg) override {
    if (msg.sType != CResourceImageView::kBookChosenNotify) return;
    got.push_back({msg.pSender, static_cast<std::int32_t>(msg.wParam),
                   TakeCopyDataString(static_cast<std::int32_t>(msg.lParam), true)});
  }
  std::vector<Chosen> got;
};

SelfStudyBook Book(std::int32_t productId, const std::string& name, const std::string& classIds,
                   const std::string& cover = "") {
  SelfStudyBook book;
  book.productId = productId;
  book.productName = name;
  book.classIds = classIds;
  book.cover = cover;
  return book;
}

class ResourceImageViewTest : public frame_testing::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    ZNetImgUI::SetCacheFolder(testenv::MakeTempDir("cache") + "/img");
    std::int32_t pageCount = 0;
    ASSERT_EQ(ZWebApiObj::GetInstance()->GetSelfLearnBooks(demoBooks_, kDemoClasses, 1, 8, pageCount), 1);
    ASSERT_GE(demoBooks_.size(), 4u);
    OpenWithPage(
        [this] {
          view_ = new CResourceImageView;
          view_->SetName(kShelfName);
          return view_;
        },
        1);
    driver_->Manager().AddNotifier(&recorder_);
  }
  void TearDown() override {
    if (driver_) driver_->Manager().RemoveNotifier(&recorder_);
    MainFrameTest::TearDown();
    ZNetImgDownLoadCenter::Get().Term();
  }

  // The shown cells in index order.
  std::vector<CImageElement*> Cells() {
    std::vector<CImageElement*> cells;
    for (CControlUI* control : FindAll(kShelfName))
      if (auto* cell = dynamic_cast<CImageElement*>(control)) cells.push_back(cell);
    return cells;
  }
  void Show(const std::vector<SelfStudyBook>& books) {
    view_->SetBooks(books);
    driver_->Render();
  }
  std::vector<bool> SelectedCovers() {
    std::vector<bool> selected;
    for (CImageElement* cell : Cells()) selected.push_back(cell->GetOverlay()->IsSelected());
    return selected;
  }
  std::vector<bool> OnlySelected(std::size_t index, std::size_t count) {
    std::vector<bool> selected(count, false);
    selected[index] = true;
    return selected;
  }
  bool ClickCover(std::size_t index) {
    std::vector<CImageElement*> cells = Cells();
    if (index >= cells.size()) return false;
    const bool reached = driver_->Click(frame_testing::Centre(cells[index]->GetOverlay()));
    driver_->Pump();
    return reached;
  }
  bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < limit) {
      driver_->Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // The cover shows its address's file (after a download, or one a
  // control of an earlier test found).
  static bool CoverShown(CImageElement* cell) {
    const std::string& file = cell->GetCover()->GetLocalPathOfControl();
    return !file.empty() && cell->GetCover()->GetBkImage() == file;
  }
  // A point of a cell's cover area, from the cell's top left corner.
  DWORD CoverPixel(CImageElement* cell, POINT offset) {
    const RECT& rc = cell->GetPos();
    return driver_->PixelAt({rc.left + offset.x, rc.top + offset.y});
  }

  std::vector<SelfStudyBook> demoBooks_;
  CResourceImageView* view_ = nullptr;
  ChosenRecorder recorder_;
};

TEST_F(ResourceImageViewTest, ANewListSelectsItsFirstCoverWhateverWasSelected) {
  EXPECT_EQ(view_->GetSelectedProductId(), 0);
  const std::size_t count = demoBooks_.size();
  Show(demoBooks_);
  EXPECT_EQ(view_->GetSelectedProductId(), demoBooks_[0].productId);
  EXPECT_EQ(SelectedCovers(), OnlySelected(0, count));
  // Whichever cover was chosen, the next list starts at its own first book.
  for (std::size_t clicked = 0; clicked < count; ++clicked) {
    SCOPED_TRACE(clicked);
    ASSERT_TRUE(ClickCover(clicked));
    ASSERT_EQ(view_->GetSelectedProductId(), demoBooks_[clicked].productId);
    std::vector<SelfStudyBook> rotated(demoBooks_.begin() + 1, demoBooks_.end());
    rotated.push_back(demoBooks_[0]);
    demoBooks_ = rotated;
    Show(demoBooks_);
    EXPECT_EQ(view_->GetSelectedProductId(), demoBooks_[0].productId);
    EXPECT_EQ(SelectedCovers(), OnlySelected(0, count));
  }
}

TEST_F(ResourceImageViewTest, AnEmptyListKeepsTheSelection) {
  Show({});
  EXPECT_EQ(view_->GetSelectedProductId(), 0);
  EXPECT_TRUE(Cells().empty());

  Show(demoBooks_);
  ASSERT_TRUE(ClickCover(2));
  Show({});
  EXPECT_TRUE(Cells().empty());
  EXPECT_TRUE(view_->GetBooks().empty());
  EXPECT_EQ(view_->GetSelectedProductId(), demoBooks_[2].productId);
  // A list with books starts at its first, even one holding the kept book.
  Show(demoBooks_);
  EXPECT_EQ(view_->GetSelectedProductId(), demoBooks_[0].productId);
}

TEST_F(ResourceImageViewTest, ClickingACoverTellsThePageItsProductAndClassesAfterTheClick) {
  Show(demoBooks_);
  const std::size_t count = demoBooks_.size();
  // The selected first cover first, then each other, then the selected one again.
  std::vector<std::size_t> clicks{0};
  for (std::size_t i = 1; i < count; ++i) clicks.push_back(i);
  clicks.push_back(count - 1);
  for (std::size_t index : clicks) {
    SCOPED_TRACE(index);
    recorder_.got.clear();
    ASSERT_TRUE(driver_->Click(frame_testing::Centre(Cells()[index]->GetOverlay())));
    EXPECT_TRUE(recorder_.got.empty()) << "sent during the click";
    ASSERT_TRUE(PumpUntil([&] { return !recorder_.got.empty(); }));
    ASSERT_EQ(recorder_.got.size(), 1u);
    EXPECT_EQ(recorder_.got[0].sender, view_);
    EXPECT_EQ(recorder_.got[0].productId, demoBooks_[index].productId);
    EXPECT_EQ(recorder_.got[0].classIds, demoBooks_[index].classIds);
    EXPECT_EQ(view_->GetSelectedProductId(), demoBooks_[index].productId);
    EXPECT_EQ(SelectedCovers(), OnlySelected(index, count));
  }
}

TEST_F(ResourceImageViewTest, TwoBooksOfOneProductCarryTheFirstOnesClasses) {
  Show({Book(7001, "甲", "52011"), Book(7002, "乙", "52012"), Book(7002, "丙", "52013,52014")});
  for (std::size_t index : {2u, 1u}) {
    SCOPED_TRACE(index);
    recorder_.got.clear();
    ASSERT_TRUE(ClickCover(index));
    ASSERT_TRUE(PumpUntil([&] { return !recorder_.got.empty(); }));
    ASSERT_EQ(recorder_.got.size(), 1u);
    EXPECT_EQ(recorder_.got[0].productId, 7002);
    EXPECT_EQ(recorder_.got[0].classIds, "52012");
  }
}

TEST_F(ResourceImageViewTest, ACoverOfNoBookOfTheListIsSelectedWithoutTellingThePage) {
  Show(demoBooks_);
  CImageElement* cell = Cells()[1];
  cell->GetOverlay()->SetTag(424242);
  ASSERT_TRUE(ClickCover(1));
  EXPECT_EQ(view_->GetSelectedProductId(), 424242);
  EXPECT_EQ(SelectedCovers(), OnlySelected(1, demoBooks_.size()));
  // A book's click after it: its notice, waited for, comes alone, so that
  // none was on its way for the first.
  ASSERT_TRUE(ClickCover(2));
  ASSERT_TRUE(PumpUntil([&] { return !recorder_.got.empty(); }));
  driver_->Pump();
  ASSERT_EQ(recorder_.got.size(), 1u);
  EXPECT_EQ(recorder_.got[0].productId, demoBooks_[2].productId);
}

TEST_F(ResourceImageViewTest, CellsShowTheirBooksAndTheDownloadedCovers) {
  Show(demoBooks_);
  std::vector<CImageElement*> cells = Cells();
  ASSERT_EQ(cells.size(), demoBooks_.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(i);
    CImageElement* cell = cells[i];
    const SelfStudyBook& book = demoBooks_[i];
    EXPECT_EQ(static_cast<std::int32_t>(cell->GetTag()), book.productId);
    EXPECT_EQ(static_cast<std::int32_t>(cell->GetOverlay()->GetTag()), book.productId);
    EXPECT_EQ(cell->GetTitle()->GetText(), book.productName);
    EXPECT_EQ(cell->GetTitle()->GetToolTip(), book.productName);
    EXPECT_EQ(cell->GetCover()->GetUrl(), book.cover);
    EXPECT_EQ(cell->GetCover()->GetBorderColor(), 0xffaaaaaaU);
    EXPECT_EQ(cell->GetPos().Width(), CImageElement::kWidth);
    EXPECT_EQ(cell->GetPos().Height(), CImageElement::kHeight);
    EXPECT_EQ(cell->GetCover()->GetPos().Height(), CImageElement::kCoverHeight);
    EXPECT_EQ(cell->GetOverlay()->GetPos(), cell->GetCover()->GetPos());
    EXPECT_EQ(cell->GetTitle()->GetPos().top, cell->GetPos().top + 210);
    if (i > 0) {
      EXPECT_EQ(cell->GetPos().left, cells[i - 1]->GetPos().right + 20) << "the horizontal gap";
    }
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (CImageElement* cell : Cells())
      if (!CoverShown(cell)) return false;
    return true;
  }));
  // Covers differ by book: neighbouring cells show different colours.
  cells = Cells();
  const POINT inside{70, 20};
  EXPECT_NE(CoverPixel(cells[0], inside), CoverPixel(cells[1], inside));
  SaveScreenshot("resource_image_view_shelf");
}

TEST_F(ResourceImageViewTest, ACoverThatCannotBeLoadedKeepsTheDefaultCover) {
  const std::string goodCover = demoBooks_[0].cover;
  const std::string coverFolder = goodCover.substr(0, goodCover.rfind('/') + 1);
  const std::string pathFolder = coverFolder.substr(coverFolder.find('/', coverFolder.find("//") + 2));
  const std::string missing = coverFolder + "999999.png";  // the service has none: 404
  // Served once as garbage bytes; a later request of it fails and leaves
  // the file alone.
  const std::string garbled = coverFolder + "garbled.png";
  ASSERT_TRUE(service_.QueueCannedAnswer(pathFolder + "garbled.png", 200, "plain garbage, no picture", "image/png"));
  // A cached file of garbage bytes.
  const std::string cachedGarbage = goodCover + "?cached-garbage";
  testenv::WriteFile(ZNetImgUI::GetLocalPath(cachedGarbage), "not a picture at all");

  // One download at a time, in order: once the garbage has arrived, the
  // missing cover has failed.
  Show({Book(1, "无封面", "1"), Book(2, "缺失", "2", missing), Book(3, "乱码", "3", garbled),
        Book(4, "缓存乱码", "4", cachedGarbage), Book(5, "好", "5", goodCover)});
  ASSERT_TRUE(PumpUntil([&] {
    std::vector<CImageElement*> cells = Cells();
    return cells.size() == 5u && CoverShown(cells[2]) && CoverShown(cells[4]);
  }));
  EXPECT_FALSE(service_.RequestsTo(pathFolder + "999999.png").empty());

  std::vector<CImageElement*> cells = Cells();
  EXPECT_FALSE(CoverShown(cells[1]));
  EXPECT_TRUE(CoverShown(cells[3]));
  EXPECT_NE(CoverPixel(cells[0], {70, 20}), 0xffffffffU) << "the default cover is painted";
  // Points on the default cover's spine, page and glyph.
  for (POINT at : {POINT{5, 100}, POINT{70, 20}, POINT{60, 84}, POINT{75, 147}}) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    const DWORD defaultCover = CoverPixel(cells[0], at);
    for (std::size_t i = 1; i <= 3; ++i) {
      EXPECT_EQ(CoverPixel(cells[i], at), defaultCover) << cells[i]->GetTitle()->GetText();
    }
  }
  EXPECT_NE(CoverPixel(cells[4], {70, 20}), CoverPixel(cells[0], {70, 20})) << "a cover that loads replaces it";
  SaveScreenshot("resource_image_view_broken_covers");
}

}  // namespace
