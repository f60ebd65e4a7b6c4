// The reading corpus; see reading_corpus.h.
#include "vezezevora/tests/reading_corpus.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "vezezevora/recognition_driver.h"
#include "vezezevora/tests/cardgen/card_sets.h"
#include "vezezevora/tests/cardgen/peer_conditions.h"

namespace reading_corpus {

namespace {

// Cards goes through the sets in this order and keeps it, so corpus order, and the order of the
// golden file the tool writes, follows this list.
const char* const kSets[] = {"clean", "rotations", "degradations", "degraded"};
// Each condition gets cards 0 to 6 at each of two dpi values, so 14 peer cards per condition.
constexpr int kPeerCardsPerCondition = 7;
constexpr const char* kFieldNames[] = {"result",  "version",    "is7s5float", "code",
                                       "answers", "answers7s5", "crops",      "straightened"};

// FNV-1a over 64-bit words, then the tail bytes: a digest to compare, not to protect.
uint64_t Digest(const unsigned char* data, size_t size, uint64_t h = 14695981039346656037ull) {
  // memcpy is used because data need not be aligned for uint64_t. Words are read in the machine's
  // byte order. A 13-byte input takes one word step for bytes 0 to 7, then five byte steps.
  // Passing a previous h chains calls, as ImageDigest does row by row.
  constexpr uint64_t kPrime = 1099511628211ull;
  size_t k = 0;
  for (; k + 8 <= size; k += 8) {
    uint64_t word;
    std::memcpy(&word, data + k, 8);
    h = (h ^ word) * kPrime;
  }
  for (; k < size; ++k) h = (h ^ data[k]) * kPrime;
  return h;
}

std::string Hex(uint64_t value) {
  char text[17];
  // %016llx pads to 16 hex digits, so every digest has the same width. The 17th char holds the
  // terminator.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string ImageDigest(const cv::Mat& image) {
  // Rows, columns and type are digested first, so two images with the same bytes but a different
  // shape differ.
  const int shape[] = {image.rows, image.cols, image.type()};
  uint64_t h = Digest(reinterpret_cast<const unsigned char*>(shape), sizeof shape);
  // Only cols * elemSize bytes of each row go in, so padding past a row's end in a non-continuous
  // Mat, such as a region of a larger image, is left out.
  for (int y = 0; y < image.rows; ++y) h = Digest(image.ptr(y), image.cols * image.elemSize(), h);
  return Hex(h);
}

std::string FileDigest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // "missing" stands in the crops field when a listed crop file cannot be opened.
  if (!in) return "missing";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Hex(Digest(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// "q:0100" when the options run 1, 2, ... with values 0 and 1 (every card
// so far); "q:1=0,3=2" otherwise, so that nothing is lost.
std::string OptionsText(const std::map<int, int>& options) {
  std::string digits;
  for (const auto& [option, value] : options) {
    // {1:1, 2:0, 3:0} gives "100". {1:0, 3:2} breaks at option 3, where 2 was expected, so the
    // digits are dropped and the result becomes "1=0,3=2".
    if (option != static_cast<int>(digits.size()) + 1 || (value != 0 && value != 1)) {
      digits.clear();
      break;
    }
    digits += static_cast<char>('0' + value);
  }
  // An empty map returns "" here, so pop_back below never runs on an empty text.
  if (!digits.empty() || options.empty()) return digits;
  std::string text;
  for (const auto& [option, value] : options) text += std::to_string(option) + '=' + std::to_string(value) + ',';
  text.pop_back();
  return text;
}

std::string MapText(const std::map<int, std::map<int, int>>& map) {
  std::string text;
  // {1:{1:1, 2:0}, 2:{1:0, 2:1}} gives "1:10 2:01". An empty map gives "-".
  for (const auto& [number, options] : map) {
    if (!text.empty()) text += ' ';
    text += std::to_string(number) + ':' + OptionsText(options);
  }
  return text.empty() ? "-" : text;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  // getline yields no trailing empty field, so "a\t" gives one field.
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  return fields;
}

const char* Extension(cardgen::ImageFormat format) {
  switch (format) {
    case cardgen::ImageFormat::kJpeg:
      return ".jpg";
    case cardgen::ImageFormat::kBmp:
      return ".bmp";
    case cardgen::ImageFormat::kPng:
      break;
  }
  return ".png";
}

}  // namespace

std::vector<CorpusCard> Cards() {
  std::vector<CorpusCard> cards;
  for (const char* set : kSets) {
    // A set name that NamedSet does not know adds no cards and raises no error.
    std::vector<cardgen::SetEntry> entries = cardgen::NamedSet(set).value_or(std::vector<cardgen::SetEntry>{});
    for (cardgen::SetEntry& entry : entries) {
      // The extension after the last dot is dropped. A name without a dot is kept whole, because
      // rfind gives npos.
      const std::string file = entry.fileName.substr(0, entry.fileName.rfind('.'));
      cards.push_back({std::string("set/") + set + "/" + file, std::move(entry.request)});
    }
  }
  for (const cardgen::PeerCondition& condition : cardgen::PeerConditions()) {
    for (int dpi : {150, 300}) {
      for (int k = 0; k < kPeerCardsPerCondition; ++k) {
        cardgen::CardRequest request = cardgen::PeerCardRequest(condition, dpi, k);
        std::string id = PeerCardId(condition.name, dpi, cardgen::PeerCardName(request, k));
        cards.push_back({std::move(id), std::move(request)});
      }
    }
  }
  return cards;
}

std::string PeerCardId(const std::string& condition, int dpi, const std::string& card) {
  return "peer/" + condition + "/" + std::to_string(dpi) + "/" + card;
}

// For "peer/clean/150/x", the first '/' is at 4 and the next at 10, so this gives "peer/clean". An
// id with a single '/' is returned whole.
std::string GroupOf(const std::string& id) { return id.substr(0, id.find('/', id.find('/') + 1)); }

std::string ReadImageFile(const std::string& path, const std::string& folder) {
  std::string straightened = "-";
  // The observer is set just for this reading and cleared after it. If no card is straightened the
  // field stays "-"; if several are, the last one wins.
  ObserveStraightenedCards([&straightened](const cv::Mat& straight) { straightened = ImageDigest(straight); });
  CardResultRecord record;
  std::string code;
  // The four zero corner points are the same ones the recognition object's automatic path passes.
  const int result = RecognizeCard(path.c_str(), std::vector<cv::Point2f>(4, cv::Point2f(0, 0)),
                                   CropDestination{folder + "/", ""}, record, code);
  ObserveStraightenedCards(nullptr);
  std::string crops;
  // Each crop is digested and then removed, so the folder is empty again for the next card.
  for (const std::string& name : record.answerfilelist) {
    crops += (crops.empty() ? "" : " ") + FileDigest(folder + "/" + name);
    unlink((folder + "/" + name).c_str());
  }
  // The field order must match kFieldNames and the header the tool writes, because
  // DescribeDifference names fields by their position.
  return std::to_string(result) + '\t' + std::to_string(record.version) + '\t' + std::to_string(record.is7s5float) +
         '\t' + (code.empty() ? "-" : code) + '\t' + MapText(record.answers) + '\t' + MapText(record.answers_7s5) +
         '\t' + (crops.empty() ? "-" : crops) + '\t' + straightened;
}

std::optional<std::string> ReadCard(const cardgen::CardRequest& request, const std::string& folder,
                                     std::string* error) {
  const std::optional<cardgen::GeneratedCard> card = cardgen::GenerateCard(request, error);
  if (!card) return std::nullopt;
  // The file name is fixed per extension, so two readings running at once need different folders,
  // as the tool's workers have.
  const std::string path = folder + "/card" + Extension(request.format);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(card->bytes.data()), static_cast<std::streamsize>(card->bytes.size()));
    // A failed write sets the stream's failbit, which sticks, so this one check also catches a
    // failed write.
    if (!out.flush()) {
      if (error) *error = "cannot write " + path;
      return std::nullopt;
    }
  }
  std::string reading = ReadImageFile(path, folder);
  // The card file is removed whatever the reading gave, so the folder is left as it was found.
  unlink(path.c_str());
  return reading;
}

std::optional<std::map<std::string, std::string>> LoadGolden(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  std::map<std::string, std::string> golden;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // Blank lines and '#' lines, such as the header the tool writes, are skipped.
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      if (error) *error = path + ":" + std::to_string(number) + ": no reading after the id";
      return std::nullopt;
    }
    // The reading is everything after the first tab. If an id appears twice, the later line wins.
    golden[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return golden;
}

std::string DescribeDifference(const std::string& golden, const std::string& now) {
  const std::vector<std::string> before = Fields(golden), after = Fields(now);
  std::string text;
  for (size_t k = 0; k < std::max(before.size(), after.size()); ++k) {
    // A field missing on either side shows as "(none)", so a shorter reading still lists what it
    // lacks.
    const std::string a = k < before.size() ? before[k] : "(none)", b = k < after.size() ? after[k] : "(none)";
    if (a == b) continue;
    // Fields past the eight known names are reported as "extra field".
    const char* name = k < std::size(kFieldNames) ? kFieldNames[k] : "extra field";
    text += std::string(text.empty() ? "" : "; ") + name + ": golden " + a + ", now " + b;
  }
  return text;
}

}  // namespace reading_corpus
