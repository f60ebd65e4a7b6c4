// Template database on SQLiteCpp, and the template id of an image file.
#include "vezezevora/card_database.h"

#include <array>
#include <cstdio>
#include <exception>
#include <memory>

#include <SQLiteCpp/SQLiteCpp.h>
#include <json/json.h>
#include <openssl/evp.h>

#include "vezezevora/result_codes.h"
#include "vezezevora/text_exception.h"

namespace {

constexpr const char* kDefaultDbFile = "mksd.db";
constexpr const char* kTemplateTable = "tb_vezezevora_json";
constexpr const char* kCreateTemplateTable =
    "CREATE TABLE tb_vezezevora_json (id varchar(40) PRIMARY KEY, json text);";

// Tables of an older storage form. They are created so that files made here
// look like every other template database, and are never read or written.
struct LegacyTable {
  const char* name;
  const char* statement;
};
constexpr std::array<LegacyTable, 3> kLegacyTables{{
    {"tb_vezezevora",
     "CREATE TABLE tb_vezezevora (id varchar(40) PRIMARY KEY, lwidth int, toprspan int, btrspan int, "
     "verbar int, box int, box2 int, lines int ,lines2 int);"},
    {"tb_rect", "CREATE TABLE tb_rect ( id INTEGER PRIMARY KEY AUTOINCREMENT, x int, y int, w int, h int);"},
    {"tb_rect_rel", "CREATE TABLE tb_rect_rel ( id INTEGER PRIMARY KEY AUTOINCREMENT, rectid int);"},
}};

// Runs a database routine and turns what it throws into the result codes.
template <typename Routine>
int GuardDatabaseRoutine(Routine routine) {
  // The catch order matters: SQLite::Exception derives from std::runtime_error, so if it were
  // listed after std::exception it would never be reached and database errors would come back as
  // -1.
  try {
    return routine();
  } catch (const SQLite::Exception&) {
    return kResultDatabaseError;
  } catch (const std::exception&) {
    return kResultFailed;
  } catch (...) {
    return kResultOtherException;
  }
}

SQLite::Database OpenDatabase(const std::string& path, int flags) {
  // A busy timeout of zero makes a locked database fail at once with SQLite::Exception, which the
  // guard turns into -3, instead of waiting.
  return SQLite::Database(path, flags, /*busyTimeoutMs=*/0);
}

}  // namespace

std::string GetCardDbPath(const char* path) {
  // A null path and "" both pick the default, e.g. GetCardDbPath(nullptr) gives "mksd.db".
  std::string resolved = (path && *path) ? path : kDefaultDbFile;
  CreateCardTables(resolved);
  return resolved;
}

int CreateCardTables(const std::string& path) {
  return GuardDatabaseRoutine([&] {
    SQLite::Database db = OpenDatabase(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const LegacyTable& table : kLegacyTables) {
      // The existence check keeps repeated calls harmless, because these CREATE TABLE statements
      // carry no IF NOT EXISTS and would throw on a table that is already there.
      if (!db.tableExists(table.name)) db.exec(table.statement);
    }
    return kResultOk;
  });
}

int SaveTemplateJson(const std::string& path, const std::string& id, const std::string& json) {
  return GuardDatabaseRoutine([&] {
    // Without OPEN_CREATE a missing file throws here and the call returns -3; only an existing
    // file gets the table added below.
    SQLite::Database db = OpenDatabase(path, SQLite::OPEN_READWRITE);
    if (!db.tableExists(kTemplateTable)) {
      SQLite::Database creator = OpenDatabase(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      SQLite::Transaction transaction(creator);
      creator.exec(kCreateTemplateTable);
      transaction.commit();
    }
    SQLite::Transaction transaction(db);
    // REPLACE overwrites the row of an existing id instead of failing on the primary key, so
    // saving an id twice keeps only the latest JSON.
    SQLite::Statement replace(db, "replace into tb_vezezevora_json (id, json) values (?, ?);");
    replace.bind(1, id);
    replace.bind(2, json);
    if (replace.exec() < 1) return kResultFailed;  // rolled back when dropped
    transaction.commit();
    return kResultOk;
  });
}

int LoadTemplateJson(const std::string& path, const std::string& id, std::string& json) {
  // json is cleared before the guard, so it is empty on every error path as well as when no row
  // matches.
  json.clear();
  return GuardDatabaseRoutine([&] {
    SQLite::Database db = OpenDatabase(path, SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT id,json FROM tb_vezezevora_json where id= ?");
    query.bind(1, id);
    // id is the primary key, so at most one row comes back; a miss leaves json empty and still
    // returns 0.
    if (query.executeStep()) json = query.getColumn(1).getString();
    return kResultOk;
  });
}

// Paths are bytes on this system, so no locale switch is needed to open
// names in the user's code page.
std::string FileMd5Hex(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw TextException{"MD5 计算失败"};
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_md5(), nullptr) != 1) throw TextException{"MD5 计算失败"};
  std::array<unsigned char, 1024> block;
  size_t got;
  // fread returns 0 both at end of file and on a read error; ferror below tells the two apart, so
  // a cut-short read is never hashed as if it were the whole file.
  while ((got = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
    EVP_DigestUpdate(digest.get(), block.data(), got);
  }
  if (std::ferror(file.get())) throw TextException{"MD5 计算失败"};
  std::array<unsigned char, EVP_MAX_MD_SIZE> sum;
  unsigned int length = 0;
  EVP_DigestFinal_ex(digest.get(), sum.data(), &length);
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  // For MD5, length comes back as 16, so this writes 32 digits, high nibble first: a byte 0xA7
  // gives "a7", which the return upper-cases to "A7".
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHexDigits[sum[i] >> 4];
    hex += kHexDigits[sum[i] & 0x0f];
  }
  return ToUpperAscii(hex);
}

std::string ToUpperAscii(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool IsStoredTemplateText(const std::string& text) {
  if (text.size() < 2) return false;
  const bool bracketed = (text.front() == '{' && text.back() == '}') || (text.front() == '[' && text.back() == ']');
  if (!bracketed) return false;
  Json::CharReaderBuilder builder;
  // Strict mode also rejects comments and any text after the root value, so "{} {}", which passes
  // the bracket test above, fails the parse.
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  builder.settings_["allowSpecialFloats"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    // A reader that throws instead of returning false, for example on nesting past its stack
    // limit, also counts as not a template.
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception&) {
    return false;
  }
}
