// The template database on real SQLite files: tables, storing and loading,
// the template id of a file, and what a broken file or text gives.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/sqlite_damage.h"
#include "testing/test_env.h"
#include "vezezevora/card_database.h"
#include "vezezevora/text_exception.h"

namespace {

// A new temporary folder for each call, so the file never exists beforehand.
std::string FreshDbPath() { return testenv::MakeTempDir("db") + "/templates.db"; }

// Opened read-only so the check itself creates nothing and changes nothing.
bool HasTable(const std::string& path, const char* table) {
  SQLite::Database db(path, SQLite::OPEN_READONLY);
  return db.tableExists(table);
}

TEST(CardDatabase, ResolvingThePathCreatesOnlyTheLegacyTables) {
  const std::string path = FreshDbPath();
  EXPECT_EQ(GetCardDbPath(path.c_str()), path);
  for (const char* table : {"tb_vezezevora", "tb_rect", "tb_rect_rel"}) EXPECT_TRUE(HasTable(path, table)) << table;
  EXPECT_FALSE(HasTable(path, "tb_vezezevora_json"));
  // Running it again over existing tables still returns 0.
  EXPECT_EQ(CreateCardTables(path), 0);  // a second run finds them
}

TEST(CardDatabase, StoresLoadsAndReplaces) {
  const std::string path = GetCardDbPath(FreshDbPath().c_str());
  std::string json = "left over";
  // The missing template table gives -3, and the output is cleared to "" even on failure.
  EXPECT_EQ(LoadTemplateJson(path, "ABC", json), -3);  // no template table yet
  EXPECT_EQ(json, "");

  EXPECT_EQ(SaveTemplateJson(path, "ABC", "{\"lwidth\":1}"), 0);
  EXPECT_TRUE(HasTable(path, "tb_vezezevora_json"));
  EXPECT_EQ(LoadTemplateJson(path, "ABC", json), 0);
  EXPECT_EQ(json, "{\"lwidth\":1}");

  EXPECT_EQ(SaveTemplateJson(path, "ABC", "{\"lwidth\":2}"), 0);
  EXPECT_EQ(LoadTemplateJson(path, "ABC", json), 0);
  EXPECT_EQ(json, "{\"lwidth\":2}");

  // Ids are matched case-sensitively. An id that is not found returns 0 with empty text, so 0
  // alone does not mean a template was there.
  EXPECT_EQ(LoadTemplateJson(path, "abc", json), 0);  // ids are compared as stored
  EXPECT_EQ(json, "");
}

TEST(CardDatabase, ValuesAreBoundNotSpliced) {
  const std::string path = GetCardDbPath(FreshDbPath().c_str());
  // The id and the text contain quotes and SQL. Getting them back exactly, with tb_rect still
  // present, shows they reached the statement as bound values.
  const std::string hostileId = "X'); DROP TABLE tb_rect; --";
  const std::string quotedText = "{\"name\":\"it's\"}";
  EXPECT_EQ(SaveTemplateJson(path, hostileId, quotedText), 0);
  std::string json;
  EXPECT_EQ(LoadTemplateJson(path, hostileId, json), 0);
  EXPECT_EQ(json, quotedText);
  EXPECT_TRUE(HasTable(path, "tb_rect"));
  // An always-true condition given as an id matches nothing.
  EXPECT_EQ(LoadTemplateJson(path, "' OR '1'='1", json), 0);
  EXPECT_EQ(json, "");
}

TEST(CardDatabase, MissingFileOrGarbageIsAnErrorCode) {
  const std::string missing = testenv::MakeTempDir("db") + "/absent.db";
  std::string json;
  EXPECT_EQ(SaveTemplateJson(missing, "A", "{}"), -3);  // never creates the file
  EXPECT_EQ(LoadTemplateJson(missing, "A", json), -3);

  const std::string garbage = testenv::MakeTempDir("db") + "/garbage.db";
  // 4096 bytes with no SQLite header: creating tables, saving and loading all report -3.
  testenv::WriteFile(garbage, std::string(4096, 'x'));
  EXPECT_EQ(CreateCardTables(garbage), -3);
  EXPECT_EQ(SaveTemplateJson(garbage, "A", "{}"), -3);
  EXPECT_EQ(LoadTemplateJson(garbage, "A", json), -3);
}

// A template database damaged as a pulled drive or a cut download leaves it:
// each template reads back whole or not at all (an empty text or the error
// code), the folder's other file is untouched, and a fresh file works after.
TEST(CardDatabase, ADamagedFileGivesItsTemplatesWholeOrAnErrorCode) {
  const std::string folder = testenv::MakeTempDir("db");
  const std::string written = GetCardDbPath((folder + "/written.db").c_str());
  // Texts longer than a page, so the file has overflow pages to cut through.
  const std::vector<std::pair<std::string, std::string>> templates = {
      {"A1", "{\"lwidth\":" + std::string(5000, '1') + "}"}, {"B2", "{\"box\":2}"},
      {"C3", "{\"lines\":" + std::string(9000, '3') + "}"}};
  for (const auto& [id, json] : templates) ASSERT_EQ(SaveTemplateJson(written, id, json), 0);
  const std::string file = testenv::ReadFile(written);

  // Each variant has a name, damaged bytes and a rowsIntact flag. More than six variants means the
  // snapshot really spans several pages.
  std::vector<testenv::DamagedFile> damages = testenv::SqliteDamages(file);
  ASSERT_GT(damages.size(), 6u) << "the file should span several pages";
  {
    const std::string copy = folder + "/dropped.db";
    testenv::WriteFile(copy, file);
    SQLite::Database(copy, SQLite::OPEN_READWRITE).exec("DROP TABLE tb_vezezevora_json");
    damages.push_back({"template table dropped", testenv::ReadFile(copy)});
  }
  const std::string neighbour = folder + "/neighbour.db";
  testenv::WriteFile(neighbour, file);
  for (const testenv::DamagedFile& damage : damages) {
    SCOPED_TRACE(damage.name);
    // Every variant overwrites this same path, so each one is read from a file holding only that
    // damage.
    const std::string path = folder + "/damaged.db";
    testenv::WriteFile(path, damage.bytes);
    for (const auto& [id, json] : templates) {
      std::string read = "left over";
      const int result = LoadTemplateJson(path, id, read);
      EXPECT_TRUE(result == 0 || result == -3) << id << ": " << result;
      // When the read failed or the rows may be damaged, the output must be empty or the exact
      // text, never partial. "left over" satisfies neither, so a failing read must also overwrite
      // what was there.
      if (result != 0 || !damage.rowsIntact) {
        EXPECT_TRUE(read.empty() || read == json) << id << " read as " << read.substr(0, 40);
      } else {
        EXPECT_EQ(read, json) << id;
      }
    }
  }
  EXPECT_EQ(testenv::ReadFile(neighbour), file);
  // A new file in the same folder must still store and load normally after all the damaged reads.
  const std::string fresh = GetCardDbPath((folder + "/fresh.db").c_str());
  std::string read;
  ASSERT_EQ(SaveTemplateJson(fresh, "A1", "{\"box\":1}"), 0);
  ASSERT_EQ(LoadTemplateJson(fresh, "A1", read), 0);
  EXPECT_EQ(read, "{\"box\":1}");
}

TEST(StoredTemplateText, OnlyStrictBracketedJsonIsCarried) {
  struct Case {
    std::string text;
    bool carried;
  };
  // Only text that starts with a bracket and parses as exactly one strict JSON value is carried:
  // leading space, trailing comma, NaN, a second value and nesting 5000 levels deep are each
  // rejected.
  const Case cases[] = {
      {"{\"lwidth\":0,\"toplines\":[[1,2,3,4]]}", true},
      {"[]", true},
      {"{}", true},
      {"{not json}", false},         // bracketed but not JSON
      {"{\"a\":1} {\"b\":2}", false},  // two values
      {"{\"a\":1", false},
      {"", false},
      {" {}", false},
      {"7", false},
      {"{\"a\":1,}", false},
      {"{\"a\":NaN}", false},
      {std::string(5000, '[') + std::string(5000, ']'), false},  // nested past the reader's limit
  };
  for (const Case& c : cases) EXPECT_EQ(IsStoredTemplateText(c.text), c.carried) << c.text.substr(0, 40);
}

TEST(FileMd5, UpperCaseDigestOfTheBytes) {
  const std::string folder = testenv::MakeTempDir("md5");
  struct Case {
    std::string bytes;
    std::string digest;
  };
  std::string million(1000000, 'a');
  // The 1024- and 1025-byte cases straddle the block boundary named in their comments; a million
  // 'a's gives a long multi-block input.
  const Case cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {std::string(1024, 'a'), "C9A34CFC85D982698C6AC89F76071ABD"},  // one whole block
      {std::string(1025, 'a'), "AE187E1FEBEE2A150B64849C32D566CA"},  // one byte into the next
      {million, "7707D6AE4E027C70EEA2A935C2296F21"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = folder + "/f" + std::to_string(n++);
    testenv::WriteFile(path, c.bytes);
    EXPECT_EQ(FileMd5Hex(path), c.digest) << c.bytes.size();
  }
  // The digest depends only on the file's bytes; a name containing a space reads the same "abc"
  // digest.
  const std::string other = folder + "/another name.png";
  testenv::WriteFile(other, "abc");
  EXPECT_EQ(FileMd5Hex(other), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(FileMd5, UnreadableFileThrowsTheTextException) {
  try {
    FileMd5Hex(testenv::MakeTempDir("md5") + "/missing");
    ADD_FAILURE() << "no exception";
  } catch (const TextException& e) {
    // The exception carries its message in the text field, compared here as a C string.
    EXPECT_STREQ(e.text, "MD5 计算失败");
  }
}

TEST(ToUpperAscii, ChangesOnlyLowerCaseAsciiLetters) {
  // Only 'a' to 'z' change. Bytes of 0x80 and above, digits, 'A'-'Z', and '`' and '{', the
  // characters just before 'a' and just after 'z', are left as they are.
  EXPECT_EQ(ToUpperAscii("abcxyz09-_AZ"), "ABCXYZ09-_AZ");
  EXPECT_EQ(ToUpperAscii("\xe5\xad\xa6\xff`{"), "\xe5\xad\xa6\xff`{");
}

}  // namespace
