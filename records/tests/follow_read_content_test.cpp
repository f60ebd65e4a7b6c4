// The follow-read content record: its stored form and round trips.
#include "records/follow_read_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/tests/record_samples.h"

namespace {

// Two distinct work roots: a record is written against the first and read against the second, so a
// path that ends up under the second root proves the root was removed on writing and added on
// reading.
const std::string kFixedRoot = "/home/t/.local/share/UDisck";
const std::string kStickRoot = "/media/t/E";

// Besides the title, the test expects an empty content to write exactly seven members. Reading
// that text into a content that already holds items leaves vtItem empty, so reading replaces lists
// rather than appending to them.
TEST(FollowReadJson, EmptyListsAreWrittenAsArrays) {
  FollowReadContent content;
  content.vtItem = {{"s", 1.0f, 1, {}}};
  Json::Value out;
  content.ToJson(out, kFixedRoot);
  // An item with no words still writes its answers as an empty array; the member names come out
  // sorted because jsoncpp keeps object members in key order.
  EXPECT_EQ(samples::Compact(out["vtItem"]),
            "[{\"fscore\":1.0,\"nAssess\":1,\"strVersionID\":\"s\",\"vtAnswersItem\":[]}]");
  Json::Value none;
  FollowReadContent().ToJson(none, kFixedRoot);
  EXPECT_EQ(samples::Compact(none["vtItem"]), "[]");
  EXPECT_EQ(none.size(), 7u);
  FollowReadContent read;
  read.vtItem = content.vtItem;
  ASSERT_TRUE(read.FromJson(none, kFixedRoot));
  EXPECT_TRUE(read.vtItem.empty());
  EXPECT_EQ(read, FollowReadContent());
}

TEST(FollowReadJson, WordText) {
  FollowReadContent content;
  // The audio path lies under the fixed root, so it is expected to be stored as
  // "/Brelo/Data/1.mp3", with the root removed.
  content.vtItem = {{"s", 1.5f, 2, {{"apple", kFixedRoot + "/Brelo/Data/1.mp3", 3, 900}}}};
  Json::Value out;
  content.ToJson(out, kFixedRoot);
  EXPECT_EQ(samples::Compact(out["vtItem"][0]["vtAnswersItem"]),
            "[{\"nAudioDuration\":900,\"nReadTimes\":3,\"strAudioUrl\":\"/Brelo/Data/1.mp3\",\"strWord\":\"apple\"}]");
}

TEST(FollowReadJson, RoundTripAcrossWorkRoots) {
  Json::Value out;
  samples::FollowRead(kFixedRoot).ToJson(out, kFixedRoot);
  const std::string text = samples::Compact(out);
  // No trace of the fixed root may remain anywhere in the stored text, not just in the fields the
  // test inspects.
  EXPECT_EQ(text.find(kFixedRoot), std::string::npos);
  FollowReadContent read;
  ASSERT_TRUE(read.FromJson(samples::Parse(text), kStickRoot));
  EXPECT_EQ(read, samples::FollowRead(kStickRoot));
  // Counts are kept as stored, not recomputed; equal version ids stay apart.
  EXPECT_EQ(read.lAudioDuration, 12345);
  EXPECT_EQ(read.lAudioCounts, 9);
  ASSERT_EQ(read.vtItem.size(), 3u);
  EXPECT_EQ(read.vtItem[0].strVersionID, "s-1");
  EXPECT_EQ(read.vtItem[1].strVersionID, "s-1");
  // This word's audio lies outside the media folder but under the root, and it is still rebased
  // onto the stick root; the next word's empty path stays empty rather than becoming the bare
  // root.
  EXPECT_EQ(read.vtItem[1].vtAnswersItem[0].strAudioUrl, kStickRoot + "/Brelo/Data/7/x/2.mp3");
  EXPECT_EQ(read.vtItem[1].vtAnswersItem[1].strAudioUrl, "");
}

// A null mainjson is accepted like a missing one, and empty objects read as default items and
// words.
TEST(FollowReadJson, MissingMembersAndWrongKinds) {
  FollowReadContent read;
  ASSERT_TRUE(read.FromJson(samples::Parse("{\"vtItem\":[{},{\"vtAnswersItem\":[{}]}],\"mainjson\":null}"),
                            kFixedRoot));
  ASSERT_EQ(read.vtItem.size(), 2u);
  EXPECT_EQ(read.vtItem[0], FollowReadItem());
  ASSERT_EQ(read.vtItem[1].vtAnswersItem.size(), 1u);
  EXPECT_EQ(read.vtItem[1].vtAnswersItem[0], FollowReadWord());
  EXPECT_EQ(read.head.nModuleId, 0) << "a missing head reads its members as 0";

  // Each text puts a wrong kind at one level: the top value, a count given as a string, a list
  // given as an object, an item or score given as an array, a word list given as a number, and a
  // head given as a string. After each refusal the filled sample must compare unchanged.
  for (const std::string text : {"[]", "{\"lAudioCounts\":\"9\"}", "{\"vtItem\":{}}", "{\"vtItem\":[[]]}",
                                 "{\"vtItem\":[{\"fscore\":[]}]}", "{\"vtItem\":[{\"vtAnswersItem\":7}]}",
                                 "{\"mainjson\":\"x\"}"}) {
    SCOPED_TRACE(text);
    FollowReadContent content = samples::FollowRead(kFixedRoot);
    EXPECT_FALSE(content.FromJson(samples::Parse(text), kFixedRoot));
    EXPECT_EQ(content, samples::FollowRead(kFixedRoot));
  }
}

}  // namespace
