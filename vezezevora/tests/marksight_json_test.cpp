// The JSON text builder and the result and template JSON, byte for byte:
// the main program and the stored templates read these texts as they are.
#include <gtest/gtest.h>

#include <string>

#include "vezezevora/json_text.h"
#include "vezezevora/result_json.h"
#include "vezezevora/text_exception.h"

namespace {

// The cases show that EscapeJsonString escapes exactly five characters: quote, backslash, tab,
// line feed and carriage return. Other control bytes, bytes above 127 and "/" pass through
// unchanged, and empty input gives empty output.
TEST(JsonEscape, ReplacesOnlyQuoteBackslashTabLineFeedAndReturn) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\\b", "a\\\\b"},
      {"t\tn\nr\r", "t\\tn\\nr\\r"},
      {std::string("\x01\x1f\b\f", 4), std::string("\x01\x1f\b\f", 4)},  // other controls kept
      {"\xe5\xad\xa6\xff", "\xe5\xad\xa6\xff"},                          // bytes above 127 kept
      {"/", "/"},
      {"", ""},
  };
  // Streaming c.in names the failing case, because EXPECT_EQ alone shows only the two outputs.
  for (const Case& c : cases) EXPECT_EQ(EscapeJsonString(c.in), c.out) << c.in;
}

// A non-empty key gives a Member "key":value. An empty key gives the bare value as an Object,
// except for raw items, which stay Member even without a key. Keys are written as given, while
// string values are escaped.
TEST(JsonItems, KeyedItemsAreMembersAndBareItemsAreObjects) {
  struct Case {
    JsonText item;
    std::string text;
    JsonKind kind;
  };
  const Case cases[] = {
      {MakeIntItem("ret", -3), "\"ret\":-3", JsonKind::Member},
      {MakeIntItem("", 30001), "30001", JsonKind::Object},
      {MakeStringItem("msg", "a\"b"), "\"msg\":\"a\\\"b\"", JsonKind::Member},
      {MakeStringItem("", ""), "\"\"", JsonKind::Object},
      {MakeStringItem("k\"ey", "v"), "\"k\"ey\":\"v\"", JsonKind::Member},  // keys are never escaped
      {MakeRawItem("data", "{\"a\":1}"), "\"data\":{\"a\":1}", JsonKind::Member},
      {MakeRawItem("", "[1,2]"), "[1,2]", JsonKind::Member},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.item.text, c.text);
    EXPECT_EQ(c.item.kind, c.kind) << c.text;
  }
}

// AppendJsonItem puts each item in front of the container's last character, with a comma when an
// item is already there. A container with empty text becomes the item itself.
TEST(JsonAppend, PutsItemsBeforeTheClosingBracketWithCommasBetween) {
  JsonText object = EmptyJsonObject();
  AppendJsonItem(object, MakeIntItem("a", 1));
  EXPECT_EQ(object.text, "{\"a\":1}");
  AppendJsonItem(object, MakeIntItem("b", 2));
  EXPECT_EQ(object.text, "{\"a\":1,\"b\":2}");

  JsonText empty{"", JsonKind::Array};
  AppendJsonItem(empty, MakeIntItem("", 5));
  EXPECT_EQ(empty.text, "5");  // an empty container becomes the item
}

// The container decides what is taken. An object takes only keyed members (0) and refuses bare
// values with -2, leaving its text unchanged. An array takes both, so a keyed member ends up
// inside brackets as "[\"n\":7]". A Member item is not a container and refuses both with -1.
TEST(JsonAdd, ContainerKindDecidesWhatIsTaken) {
  struct Case {
    JsonText container;
    bool keyed;
    int result;
    std::string text;
  };
  const Case cases[] = {
      {EmptyJsonObject(), true, 0, "{\"n\":7}"},
      {EmptyJsonObject(), false, -2, "{}"},
      {EmptyJsonArray(), true, 0, "[\"n\":7]"},
      {EmptyJsonArray(), false, 0, "[7]"},
      {MakeIntItem("m", 1), true, -1, "\"m\":1"},
      {MakeIntItem("m", 1), false, -1, "\"m\":1"},
  };
  for (const Case& c : cases) {
    // The Add functions change their container, and the cases are const, so each case works on a
    // copy.
    JsonText container = c.container;
    const int result = c.keyed ? AddIntMember(container, "n", 7) : AddInt(container, 7);
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(container.text, c.text);
  }
  // An empty key adds the value bare, for the raw array as for the string. AddEmptyStringMember
  // still writes its key, which gives "e":"" inside the array.
  JsonText array = EmptyJsonArray();
  EXPECT_EQ(AddRawMember(array, "", EmptyJsonArray()), 0);
  EXPECT_EQ(AddStringMember(array, "", "x"), 0);
  EXPECT_EQ(AddEmptyStringMember(array, "e"), 0);
  EXPECT_EQ(array.text, "[[],\"x\",\"e\":\"\"]");
}

// Only the first and last characters are checked: they must be "{" and "}", or "[" and "]". So
// "{not json}" passes, while a leading space or a mismatched pair such as "{]" fails. The kind
// follows the opening bracket.
TEST(JsonParse, AcceptsOnlyBracketedTextsWithoutLookingInside) {
  struct Case {
    std::string text;
    bool accepted;
    JsonKind kind;
  };
  const Case cases[] = {
      {"{}", true, JsonKind::Object},      {"[]", true, JsonKind::Array},
      {"{not json}", true, JsonKind::Object}, {"[1,", false, JsonKind::Array},
      {"{\"a\":1", false, JsonKind::Object}, {"{", false, JsonKind::Object},
      {"", false, JsonKind::Object},       {" {}", false, JsonKind::Object},
      {"{]", false, JsonKind::Object},     {"5", false, JsonKind::Object},
  };
  for (const Case& c : cases) {
    if (c.accepted) {
      const JsonText parsed = ParseJsonText(c.text);
      EXPECT_EQ(parsed.text, c.text);
      EXPECT_EQ(parsed.kind, c.kind);
      continue;
    }
    // Reaching ADD_FAILURE means a rejected text was parsed without throwing.
    try {
      ParseJsonText(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const TextException& e) {
      EXPECT_STREQ(e.text, "str is unvalid json");
    }
  }
}

// Each question's (option, mark) pairs become an array of marks in option order. Question 1's
// pairs {1,0},{2,1},{3,0},{4,0} give [0,1,0,0], and msg stays empty.
TEST(ResultJson, VersionOneCardWithTwoQuestions) {
  CardResultRecord record;
  record.version = 1;
  record.answers[1] = {{1, 0}, {2, 1}, {3, 0}, {4, 0}};
  record.answers[2] = {{1, 1}, {2, 0}, {3, 0}, {4, 0}};
  EXPECT_EQ(MakeResultJson("", 0, "3215", &record),
            "{\"ret\":0,\"msg\":\"\",\"data\":{\"answercode\":\"3215\",\"version\":1,\"is7s5float\":0,"
            "\"answers\":[[0,1,0,0],[1,0,0,0]],\"answers_7s5\":[],\"answerfilelist\":[]}}");
}

// Questions come out in key order, so 2 comes before 10, and only the position is written, not the
// number. Within a question, {2,1},{1,0} sorts by option to [0,1]. answers_7s5 works the same way:
// {7,1},{1,0} gives [0,1].
TEST(ResultJson, OrdersByNumberNotByInsertion) {
  CardResultRecord record;
  record.answers[10] = {{2, 1}, {1, 0}};
  record.answers[2] = {};  // a question without marks is an empty array
  record.answers_7s5[2] = {{7, 1}, {1, 0}};
  record.answers_7s5[1] = {{1, 1}};
  record.answerfilelist = {"12_1_2_3_2.1_1.jpg", "name \"q\"\\.jpg"};
  record.version = 2;
  record.is7s5float = 1;
  EXPECT_EQ(MakeResultJson("", 30001, "12\"3\\-\xe4", &record),
            "{\"ret\":30001,\"msg\":\"\",\"data\":{\"answercode\":\"12\\\"3\\\\-\xe4\",\"version\":2,"
            "\"is7s5float\":1,\"answers\":[[],[0,1]],\"answers_7s5\":[[1],[0,1]],"
            "\"answerfilelist\":[\"12_1_2_3_2.1_1.jpg\",\"name \\\"q\\\"\\\\.jpg\"]}}");
}

// Without a record, data holds only filedetail, and only when the template text is non-empty. A
// negative ret is written as given.
TEST(ResultJson, QueryWithoutRecordCarriesOnlyTheTemplate) {
  EXPECT_EQ(MakeResultJson("", 0, "", nullptr), "{\"ret\":0,\"msg\":\"\",\"data\":{}}");
  EXPECT_EQ(MakeResultJson("{\"lwidth\":3}", 0, "", nullptr),
            "{\"ret\":0,\"msg\":\"\",\"data\":{\"filedetail\":{\"lwidth\":3}}}");
  EXPECT_EQ(MakeResultJson("[]", -1, "", nullptr), "{\"ret\":-1,\"msg\":\"\",\"data\":{\"filedetail\":[]}}");
}

// A default record writes zeros and empty strings and arrays, and filedetail follows every record
// member.
TEST(ResultJson, FiledetailFollowsTheRecordMembers) {
  CardResultRecord record;
  EXPECT_EQ(MakeResultJson("{}", 1000, "", &record),
            "{\"ret\":1000,\"msg\":\"\",\"data\":{\"answercode\":\"\",\"version\":0,\"is7s5float\":0,"
            "\"answers\":[],\"answers_7s5\":[],\"answerfilelist\":[],\"filedetail\":{}}}");
}

// The template text goes through the same bracket check, so these texts throw before any result is
// built.
TEST(ResultJson, UnbracketedFiledetailThrows) {
  for (const char* bad : {"{", "{\"a\":1", "null", "x}"}) {
    EXPECT_THROW(MakeResultJson(bad, 0, "", nullptr), TextException) << bad;
  }
}

// The member order is fixed, and a default template writes zero rectangles and empty line lists.
TEST(TemplateJson, EmptyTemplateHasEveryMemberInOrder) {
  EXPECT_EQ(MakeTemplateJson(CardTemplate()),
            "{\"lwidth\":0,\"toprspan\":0,\"btrspan\":0,\"verbar\":[0,0,0,0],\"topbox\":[0,0,0,0],"
            "\"btbox\":[0,0,0,0],\"toplines\":[],\"btlines\":[],\"anchor\":[0,0,0,0]}");
}

// Each rectangle is written as x, y, width, height.
TEST(TemplateJson, RectanglesOfAllLinesFormOneFlatArray) {
  CardTemplate learnt;
  learnt.lwidth = 12;
  learnt.toprspan = 34;
  learnt.btrspan = -5;
  learnt.verbar = {1, 380, 600, 20};
  learnt.topbox = {2, 3, 4, 5};
  learnt.btbox = {6, 7, 8, 9};
  learnt.anchor = {10, 11, 12, 13};
  learnt.toplines = {{cv::Rect(40, 50, 21, 8)}, {cv::Rect(70, 60, 22, 9)}};
  EXPECT_EQ(MakeTemplateJson(learnt),
            "{\"lwidth\":12,\"toprspan\":34,\"btrspan\":-5,\"verbar\":[1,380,600,20],\"topbox\":[2,3,4,5],"
            "\"btbox\":[6,7,8,9],\"toplines\":[[40,50,21,8],[70,60,22,9]],\"btlines\":[],"
            "\"anchor\":[10,11,12,13]}");

  // Lines are flattened into one list of rectangles, so the empty middle line adds nothing: 2 + 0
  // + 1 gives three rectangles. Negative values keep their sign.
  learnt.toplines = {{cv::Rect(1, 2, 3, 4), cv::Rect(5, 6, 7, 8)}, {}, {cv::Rect(9, 10, 11, 12)}};
  learnt.btlines = {{cv::Rect(-1, -2, 0, 0)}};
  const std::string json = MakeTemplateJson(learnt);
  EXPECT_NE(json.find("\"toplines\":[[1,2,3,4],[5,6,7,8],[9,10,11,12]],\"btlines\":[[-1,-2,0,0]]"),
            std::string::npos)
      << json;
}

}  // namespace
