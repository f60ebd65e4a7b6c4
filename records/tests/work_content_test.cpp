// The content records of listening-speaking, online-answer and video work:
// their stored form, the item map and round trips across work roots.
#include "records/work_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/tests/record_samples.h"

namespace {

// The two roots: contents are written against the fixed one and read against the stick one.
const std::string kContentFixedRoot = "/home/t/.local/share/UDisck";
const std::string kContentStickRoot = "/media/t/E";

// What each record's sample is and how its items look in the stored form.
template <typename Content>
struct Kind;
template <>
struct Kind<ListenSpeakContent> {
  static ListenSpeakContent Sample(const std::string& root) { return samples::ListenSpeak(root); }
  static constexpr const char* kListKey = "vtAnswersItem";
};
template <>
struct Kind<OnlineAnswerContent> {
  static OnlineAnswerContent Sample(const std::string& root) { return samples::OnlineAnswer(root); }
  static constexpr const char* kListKey = "vtAnswersItem";
};
template <>
struct Kind<VideoExplainContent> {
  static VideoExplainContent Sample(const std::string& root) { return samples::VideoExplain(root); }
  static constexpr const char* kListKey = "LearnRecods";
};

template <typename Content>
class ContentJson : public testing::Test {};
using ContentKinds = testing::Types<ListenSpeakContent, OnlineAnswerContent, VideoExplainContent>;
// Each TYPED_TEST below runs once for each of the three content types.
TYPED_TEST_SUITE(ContentJson, ContentKinds);

// A default content writes six top-level members. The item map appears as an empty array, not an
// object.
TYPED_TEST(ContentJson, DefaultContent) {
  Json::Value out;
  TypeParam().ToJson(out, kContentFixedRoot);
  EXPECT_EQ(samples::Compact(out["CorrectJson"]),
            "{\"fActualScore\":0.0,\"mapContentItem\":[],\"nCodeID\":0,\"nSubmitUserID\":0,\"strDoWorkID\":\"\"}");
  // All three content types expect the same module id in a default head, so it does not follow
  // from the content type.
  EXPECT_EQ(samples::Compact(out["mainjson"]),
            "{\"nCreateTime\":0,\"nModuleId\":300,\"nWorkLong\":0,\"strCID\":\"\",\"strJsonVersion\":\"\","
            "\"strPackageId\":\"\",\"strParentVersionId\":\"\",\"strRefAnswer\":\"\",\"strResourceName\":\"\","
            "\"strResourceType\":\"\",\"strUserAnswer\":\"\",\"strVersionId\":\"\",\"strWorkId\":\"\"}");
  // strRefAnswerJsonFile is written even for video content, whose sample never sets it.
  for (const char* key : {"strMediaDir", "strMainJsonFile", "strUserAnswersJsonFile", "strRefAnswerJsonFile"}) {
    ASSERT_TRUE(out[key].isString()) << key;
    EXPECT_EQ(out[key].asString(), "") << key;
  }
  EXPECT_EQ(out.size(), 6u);
  TypeParam read;
  // Read against the other root, the empty paths must not turn into the bare stick root.
  ASSERT_TRUE(read.FromJson(out, kContentStickRoot));
  EXPECT_EQ(read, TypeParam()) << "empty paths stay empty";
}

TYPED_TEST(ContentJson, RoundTripAcrossWorkRoots) {
  Json::Value out;
  Kind<TypeParam>::Sample(kContentFixedRoot).ToJson(out, kContentFixedRoot);
  const std::string text = samples::Compact(out);
  EXPECT_EQ(text.find(kContentFixedRoot), std::string::npos);
  // The stored path keeps its leading slash once the root is cut off.
  EXPECT_EQ(out["strMainJsonFile"].asString(), "/Brelo/Data/7/MyJob/w-1/v-4/55/Res/main.json");
  TypeParam read;
  ASSERT_TRUE(read.FromJson(samples::Parse(text), kContentStickRoot));
  EXPECT_EQ(read, Kind<TypeParam>::Sample(kContentStickRoot));
}

// The items are held in a map keyed by version id, and the test expects them to be written in byte
// order. In ASCII upper case sorts first, so "B" < "a" < "b". When an id repeats, the first item
// read wins: the "a" with 2 stays, the one with 4 is dropped.
TYPED_TEST(ContentJson, ItemsByVersionIdInByteOrder) {
  // Read in this order; "B" and "b" differ, the second "a" is dropped.
  const std::string list = std::string("[]");
  Json::Value in = samples::Parse(
      "{\"CorrectJson\":{\"mapContentItem\":["
      "{\"strVersionID\":\"b\",\"nAssess\":1,\"nLearnCount\":1},"
      "{\"strVersionID\":\"a\",\"nAssess\":2,\"nLearnCount\":2},"
      "{\"strVersionID\":\"B\",\"nAssess\":3,\"nLearnCount\":3},"
      "{\"strVersionID\":\"a\",\"nAssess\":4,\"nLearnCount\":4}]}}");
  TypeParam read;
  ASSERT_TRUE(read.FromJson(in, kContentFixedRoot));
  ASSERT_EQ(read.scores.mapContentItem.size(), 3u);
  Json::Value out;
  read.ToJson(out, kContentFixedRoot);
  const Json::Value& items = out["CorrectJson"]["mapContentItem"];
  ASSERT_EQ(items.size(), 3u);
  std::vector<std::string> order;
  for (const Json::Value& item : items) {
    order.push_back(item["strVersionID"].asString());
    // A list missing on reading is written as an empty array.
    EXPECT_EQ(samples::Compact(item[Kind<TypeParam>::kListKey]), list);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "b"}));
  // Index 1 in byte order is "a". Its counts must be 2, from the first "a" in the input, not 4
  // from the second.
  const Json::Value& first = items[1];
  // Video items have no nAssess and carry the learn count instead, so the member checked depends
  // on the list key.
  const char* number = std::string(Kind<TypeParam>::kListKey) == "LearnRecods" ? "nLearnCount" : "nAssess";
  EXPECT_EQ(first[number].asInt(), 2) << "the first item of a version id stays";
}

TYPED_TEST(ContentJson, WrongKindsAreRefused) {
  // Each text has one wrong kind: at the top, in a path, in the head, in a head member, in the
  // scores object, in its score, in the item map, in an item, or in an item's version id.
  const std::vector<std::string> texts = {
      "\"x\"",
      "{\"strMediaDir\":{}}",
      "{\"mainjson\":[]}",
      "{\"mainjson\":{\"nModuleId\":\"15\"}}",
      "{\"CorrectJson\":7}",
      "{\"CorrectJson\":{\"fActualScore\":[]}}",
      "{\"CorrectJson\":{\"mapContentItem\":{}}}",
      "{\"CorrectJson\":{\"mapContentItem\":[3]}}",
      "{\"CorrectJson\":{\"mapContentItem\":[{\"strVersionID\":[]}]}}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // A fresh sample for each text: a refused read must leave it equal to a second fresh sample.
    TypeParam content = Kind<TypeParam>::Sample(kContentFixedRoot);
    EXPECT_FALSE(content.FromJson(samples::Parse(text), kContentFixedRoot));
    EXPECT_EQ(content, Kind<TypeParam>::Sample(kContentFixedRoot));
  }
}

TEST(ContentJson, ListenSpeakItemText) {
  ListenSpeakContent content;
  // The initializer order is version id, score, assess, answers, and each answer is text then
  // answer type, as the expected text shows.
  content.scores.mapContentItem["x"] = {"x", 2.5f, 1, {{"hello", 2}}};
  Json::Value out;
  content.ToJson(out, kContentFixedRoot);
  EXPECT_EQ(samples::Compact(out["CorrectJson"]["mapContentItem"]),
            "[{\"nAssess\":1,\"nScore\":2.5,\"strVersionID\":\"x\","
            "\"vtAnswersItem\":[{\"nAnswerType\":2,\"strScontent\":\"hello\"}]}]");
}

TEST(ContentJson, OnlineAnswerKeepsTheAnswersAssessAndScore) {
  OnlineAnswerContent content;
  // Online answers add an assess and a score to each answer: {"text", 3, 2, 1.5f} is text, type,
  // assess, score.
  content.scores.mapContentItem["q"] = {"q", 2.5f, 1, {{"text", 3, 2, 1.5f}}};
  Json::Value out;
  content.ToJson(out, kContentFixedRoot);
  EXPECT_EQ(samples::Compact(out["CorrectJson"]["mapContentItem"]),
            "[{\"nAssess\":1,\"nScore\":2.5,\"strVersionID\":\"q\","
            "\"vtAnswersItem\":[{\"nAnswerType\":3,\"nAssess\":2,\"nScore\":1.5,\"strScontent\":\"text\"}]}]");
  OnlineAnswerContent read;
  ASSERT_TRUE(read.FromJson(out, kContentFixedRoot));
  EXPECT_EQ(read, content);

  // Texts stored before the two were kept read them as 0; a wrong kind is refused.
  ASSERT_TRUE(read.FromJson(samples::Parse("{\"CorrectJson\":{\"mapContentItem\":[{\"strVersionID\":\"q\","
                                           "\"vtAnswersItem\":[{\"nAnswerType\":3,\"strScontent\":\"t\"}]}]}}"),
                            kContentFixedRoot));
  const OnlineAnswerTextItem old = read.scores.mapContentItem.at("q").vtAnswersItem.at(0);
  EXPECT_EQ(old, (OnlineAnswerTextItem{"t", 3, 0, 0.0f}));
  // A per-answer assess given as a string, or a score given as an array, refuses the whole read
  // and leaves the content as it was.
  for (const char* member : {"\"nAssess\":\"2\"", "\"nScore\":[1]"}) {
    SCOPED_TRACE(member);
    OnlineAnswerContent kept = content;
    EXPECT_FALSE(kept.FromJson(samples::Parse(std::string("{\"CorrectJson\":{\"mapContentItem\":[{\"strVersionID\":"
                                                          "\"q\",\"vtAnswersItem\":[{") +
                                              member + "}]}]}}"),
                               kContentFixedRoot));
    EXPECT_EQ(kept, content);
  }
}

TEST(ContentJson, VideoItemText) {
  VideoExplainContent content;
  // {"v", 1, 2, {{5, 1}}} maps to nMasteredStatus 1 and nLearnCount 2, with one record holding
  // nCount 5 and nType 1.
  content.scores.mapContentItem["v"] = {"v", 1, 2, {{5, 1}}};
  Json::Value out;
  content.ToJson(out, kContentFixedRoot);
  EXPECT_EQ(samples::Compact(out["CorrectJson"]["mapContentItem"]),
            "[{\"LearnRecods\":[{\"nCount\":5,\"nType\":1}],\"nLearnCount\":2,\"nMasteredStatus\":1,"
            "\"strVersionID\":\"v\"}]");
}

// The head reads and writes without a root. An empty object reads nModuleId as 0, and an array is
// refused.
TEST(ContentJson, HeadAlone) {
  Json::Value out;
  samples::Head(kModuleListenSpeak).ToJson(out);
  WorkContentHead read;
  ASSERT_TRUE(read.FromJson(samples::Parse(samples::Compact(out))));
  EXPECT_EQ(read, samples::Head(kModuleListenSpeak));
  ASSERT_TRUE(read.FromJson(samples::Parse("{}")));
  EXPECT_EQ(read.nModuleId, 0);
  EXPECT_FALSE(read.FromJson(samples::Parse("[]")));
}

}  // namespace
