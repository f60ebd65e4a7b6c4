// The generated files of the update and download hosts; see demo_assets.h.
#include "standins/service/demo_assets.h"

#include <sqlite3.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "shell/brand/deployment.h"
#include "shell/helpers_digest.h"

namespace standin::demo {
namespace {

// The answer-card library's tables, in its own column texts: the template
// table it reads and writes, and the three of the older storage form.
constexpr char kCardDatabaseSchema[] =
    "CREATE TABLE tb_vezezevora (id varchar(40) PRIMARY KEY, lwidth int, toprspan int, btrspan int, "
    "verbar int, box int, box2 int, lines int ,lines2 int);"
    "CREATE TABLE tb_rect ( id INTEGER PRIMARY KEY AUTOINCREMENT, x int, y int, w int, h int);"
    "CREATE TABLE tb_rect_rel ( id INTEGER PRIMARY KEY AUTOINCREMENT, rectid int);"
    "CREATE TABLE tb_vezezevora_json (id varchar(40) PRIMARY KEY, json text);";

struct DemoTemplate {
  const char* blankCardName;  // the template id is the upper-case MD5 of it
  int lineWidth;
  int rowSpan;
  bool writtenAnswerCard;  // the demo unit tests' card (kWrittenCardGeometry)
};

constexpr std::array<DemoTemplate, 3> kTemplates{{
    {"demo-card-a4-20", 3, 42, true},
    {"demo-card-a4-40", 3, 38, false},
    {"demo-card-a3-60", 4, 36, false},
}};

// The demo unit tests' written-answer side as the reader crops picture B:
// the area above the version row, narrowed to two thirds of the card's
// height, so 533 card units wide and 317 high (the row's centre at 325,
// 14 high), kept here at twice that (1066 x 634 template pixels) so that
// the marking page shows the scan at a readable size. Its frame "TASK 1"
// spans 32..1034 and 168..612 and its ruled lines 248..584; the paper's
// two subjective questions share it, the first on the upper half of the
// lines, the second on the lower half. Each top line [x, y, w, h] marks the
// 75-pixel band whose lower edge is y + 2h, the last lines of its half.
constexpr char kWrittenCardGeometry[] =
    ",\"verbar\":[0,634,0,0],\"topbox\":[32,168,1002,444],\"btbox\":[32,684,1002,856]"
    ",\"toplines\":[[32,250,1002,75],[32,442,1002,75]],\"btlines\":[[32,764,1002,80]]"
    ",\"anchor\":[0,0,1066,0]}";

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string TemplateJson(const DemoTemplate& demo) {
  const std::string line = std::to_string(demo.lineWidth);
  const std::string span = std::to_string(demo.rowSpan);
  const std::string head = "{\"lwidth\":" + line + ",\"toprspan\":" + span + ",\"btrspan\":" + span;
  if (demo.writtenAnswerCard) return head + kWrittenCardGeometry;
  return head + ",\"verbar\":[40,300,12,900],\"topbox\":[80,120,1040,260],\"btbox\":[80,1400,1040,200]"
         ",\"toplines\":[[90,130,300,30],[90,172,300,30]],\"btlines\":[[90,1410,300,30]]"
         ",\"anchor\":[20,20,60,60]}";
}

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};

std::string MakeCardDatabase() {
  sqlite3* raw = nullptr;
  if (sqlite3_open(":memory:", &raw) != SQLITE_OK) {
    sqlite3_close(raw);
    return {};
  }
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  if (sqlite3_exec(db.get(), kCardDatabaseSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return {};
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db.get(), "INSERT INTO tb_vezezevora_json (id, json) VALUES (?, ?)", -1, &insert,
                         nullptr) != SQLITE_OK) {
    return {};
  }
  bool ok = true;
  for (const DemoTemplate& demo : kTemplates) {
    std::string id = UpperCase(GetStdStringMd5(demo.blankCardName));
    std::string json = TemplateJson(demo);
    sqlite3_bind_text(insert, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, json.c_str(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    ok = ok && sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (!ok) return {};
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db.get(), "main", &size, 0);
  if (!bytes) return {};
  std::string file(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  sqlite3_free(bytes);
  return file;
}

}  // namespace

const std::string& CardDatabaseBytes() {
  static const std::string bytes = MakeCardDatabase();
  return bytes;
}

const std::string& CardDatabaseMd5() {
  static const std::string digest = GetStdStringMd5(CardDatabaseBytes());
  return digest;
}

std::string CardTemplateId(int i) {
  if (i < 0 || i >= static_cast<int>(kTemplates.size())) return {};
  return UpperCase(GetStdStringMd5(kTemplates[static_cast<std::size_t>(i)].blankCardName));
}

std::string DoodlePng(std::uint64_t seed) {
  cv::Mat image(450, 800, CV_8UC4, cv::Scalar(0, 0, 0, 0));
  const cv::Scalar red(40, 40, 220, 255);
  const int shift = static_cast<int>(seed % 200);
  cv::line(image, {80 + shift, 120}, {120 + shift, 170}, red, 5, cv::LINE_AA);
  cv::line(image, {120 + shift, 170}, {200 + shift, 70}, red, 5, cv::LINE_AA);
  cv::ellipse(image, {500, 260}, {150 + shift / 4, 40}, 0, 0, 360, red, 4, cv::LINE_AA);
  cv::line(image, {380, 330}, {700, 330}, red, 3, cv::LINE_AA);
  std::vector<unsigned char> png;
  if (!cv::imencode(".png", image, png)) return {};
  return std::string(png.begin(), png.end());
}

std::string HeadImagePng(std::int64_t userId) {
  constexpr int kSide = 96;
  auto channel = [userId](int shift) { return 90 + static_cast<int>((userId >> shift) * 37 % 140); };
  cv::Mat image(kSide, kSide, CV_8UC3, cv::Scalar(channel(0), channel(3), channel(6)));
  const cv::Scalar figure(245, 245, 245);
  cv::circle(image, {kSide / 2, 38}, 18, figure, cv::FILLED, cv::LINE_AA);
  cv::ellipse(image, {kSide / 2, kSide + 6}, {34, 38}, 0, 180, 360, figure, cv::FILLED, cv::LINE_AA);
  std::vector<unsigned char> png;
  if (!cv::imencode(".png", image, png)) return {};
  return std::string(png.begin(), png.end());
}

std::string BookCoverUrl(std::int64_t packageId) {
  return std::string(brand::kDownloadHost) + "/cover/" + std::to_string(packageId) + ".png";
}

std::string BookCoverPng(std::int64_t packageId, std::int64_t gradeId) {
  constexpr int kWidth = 140;
  constexpr int kHeight = 200;
  // A calm colour per book, so neighbouring covers in a grid differ.
  static const cv::Scalar kColours[] = {{180, 120, 40}, {60, 150, 70},  {40, 110, 210},
                                        {150, 80, 150}, {50, 160, 190}, {120, 90, 60}, {90, 60, 180},
                                        {130, 130, 30}};
  const cv::Scalar colour = kColours[static_cast<std::size_t>(packageId) % std::size(kColours)];
  const cv::Scalar white(255, 255, 255);
  cv::Mat image(kHeight, kWidth, CV_8UC3, colour);
  cv::rectangle(image, {0, 0}, {9, kHeight - 1}, colour * 0.7, cv::FILLED);  // the spine
  cv::rectangle(image, {18, 22}, {kWidth - 10, 58}, white, cv::FILLED);
  const int font = cv::FONT_HERSHEY_DUPLEX;
  int baseline = 0;
  const cv::Size title = cv::getTextSize("ENGLISH", font, 0.62, 1, &baseline);
  cv::putText(image, "ENGLISH", {18 + (kWidth - 28 - title.width) / 2, 40 + title.height / 2}, font, 0.62, colour, 1,
              cv::LINE_AA);
  if (gradeId >= 1101 && gradeId <= 1109) {
    const std::string grade = std::to_string(gradeId - 1100);
    const cv::Size size = cv::getTextSize(grade, font, 2.4, 3, &baseline);
    cv::circle(image, {5 + kWidth / 2, 112}, 34, white, 2, cv::LINE_AA);
    cv::putText(image, grade, {5 + kWidth / 2 - size.width / 2, 112 + size.height / 2}, font, 2.4, white, 3,
                cv::LINE_AA);
  }
  // A row of little books at the foot, one for each of the id's last digit
  // (one to four), so books of one colour still differ.
  const int books = 1 + static_cast<int>(packageId % 4);
  for (int i = 0; i < books; ++i) {
    const int left = 5 + kWidth / 2 - books * 13 + i * 26 + 4;
    cv::rectangle(image, {left, 162}, {left + 18, 186}, white, cv::FILLED, cv::LINE_AA);
    cv::line(image, {left + 9, 164}, {left + 9, 184}, colour, 1, cv::LINE_AA);
  }
  std::vector<unsigned char> png;
  if (!cv::imencode(".png", image, png)) return {};
  return std::string(png.begin(), png.end());
}

}  // namespace standin::demo
