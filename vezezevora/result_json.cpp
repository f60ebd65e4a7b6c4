// Result JSON and template JSON, member by member in the order the main
// program and the stored templates expect.
#include "vezezevora/result_json.h"

#include "vezezevora/json_text.h"

namespace {

using MarkMap = std::map<int, std::map<int, int>>;

// [[marks of the first key in ascending order], [...], ...]
JsonText MarksArray(const MarkMap& marks) {
  // std::map iterates keys and options in ascending order; the option numbers are dropped and only
  // the marks kept: {3: {1: 0, 2: 1}, 5: {1: 1}} gives [[0, 1], [1]].
  JsonText outer = EmptyJsonArray();
  for (const auto& [key, options] : marks) {
    JsonText inner = EmptyJsonArray();
    for (const auto& [option, mark] : options) AddInt(inner, mark);
    AddRawMember(outer, "", inner);
  }
  return outer;
}

JsonText StringArray(const std::vector<std::string>& texts) {
  JsonText array = EmptyJsonArray();
  for (const std::string& text : texts) AddStringMember(array, "", text);
  return array;
}

JsonText IntArray(const CardTemplate::Box& box) {
  JsonText array = EmptyJsonArray();
  for (int value : box) AddInt(array, value);
  return array;
}

// One [x, y, width, height] per rectangle; the grouping into lines is not kept.
JsonText RectArray(const std::vector<CardTemplate::Line>& lines) {
  JsonText array = EmptyJsonArray();
  for (const CardTemplate::Line& line : lines) {
    for (const cv::Rect& rect : line) {
      // Two lines of two and one rectangles give three flat entries.
      AddRawMember(array, "", IntArray({rect.x, rect.y, rect.width, rect.height}));
    }
  }
  return array;
}

}  // namespace

std::string MakeResultJson(const std::string& filedetail, int ret, const std::string& answerCode,
                           const CardResultRecord* record) {
  JsonText root = EmptyJsonObject();
  AddIntMember(root, "ret", ret);
  // msg is always present and always empty.
  AddEmptyStringMember(root, "msg");
  JsonText data = EmptyJsonObject();
  // Without a record, data holds only filedetail, or nothing when that is empty too.
  if (record) {
    AddStringMember(data, "answercode", answerCode);
    AddIntMember(data, "version", record->version);
    AddIntMember(data, "is7s5float", record->is7s5float);
    AddRawMember(data, "answers", MarksArray(record->answers));
    AddRawMember(data, "answers_7s5", MarksArray(record->answers_7s5));
    AddRawMember(data, "answerfilelist", StringArray(record->answerfilelist));
  }
  // filedetail is parsed and embedded as JSON, not as a quoted string.
  if (!filedetail.empty()) AddRawMember(data, "filedetail", ParseJsonText(filedetail));
  AddRawMember(root, "data", data);
  return root.text;
}

std::string MakeTemplateJson(const CardTemplate& cardTemplate) {
  // The member names and order are those the stored templates are read back with.
  JsonText root = EmptyJsonObject();
  AddIntMember(root, "lwidth", cardTemplate.lwidth);
  AddIntMember(root, "toprspan", cardTemplate.toprspan);
  AddIntMember(root, "btrspan", cardTemplate.btrspan);
  AddRawMember(root, "verbar", IntArray(cardTemplate.verbar));
  AddRawMember(root, "topbox", IntArray(cardTemplate.topbox));
  AddRawMember(root, "btbox", IntArray(cardTemplate.btbox));
  AddRawMember(root, "toplines", RectArray(cardTemplate.toplines));
  AddRawMember(root, "btlines", RectArray(cardTemplate.btlines));
  AddRawMember(root, "anchor", IntArray(cardTemplate.anchor));
  return root.text;
}
