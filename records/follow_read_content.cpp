// JSON form of the follow-read content record.
#include "records/follow_read_content.h"

#include "records/record_json.h"
#include "shell/project_module_controller.h"

using correct_json::Reader;
using correct_json::StoredPath;
using correct_json::TextValue;

// Paths are stored without the program's work root, so the text can be read back under any other
// root.
void FollowReadContent::ToJson(Json::Value& out) const { ToJson(out, GetWorkRoot()); }

void FollowReadContent::ToJson(Json::Value& out, const std::string& workRoot) const {
  // Resets out to an empty object first, so members left over from an earlier value in out cannot
  // end up in this text.
  correct_json::StartObject(out);
  out["lAudioDuration"] = lAudioDuration;
  out["lAudioCounts"] = lAudioCounts;
  // Every occurrence of the root is cut out, not just a leading one: with root "/r", "/r/a/r/b" is
  // stored as "/a/b".
  out["strMediaDir"] = StoredPath(strMediaDir, workRoot);
  out["strMainJsonFile"] = StoredPath(strMainJsonFile, workRoot);
  out["strUserAnswersJsonFile"] = StoredPath(strUserAnswersJsonFile, workRoot);
  head.ToJson(out["mainjson"]);
  // The list is written even when it is empty, so a reader finds [] here and never a member of the
  // wrong kind.
  Json::Value& items = out["vtItem"] = Json::Value(Json::arrayValue);
  for (const FollowReadItem& item : vtItem) {
    Json::Value& itemOut = items.append(Json::Value(Json::objectValue));
    itemOut["fscore"] = static_cast<double>(item.fscore);
    itemOut["nAssess"] = item.nAssess;
    // Text that is not valid UTF-8 is written as empty text, which is also what reading would
    // give.
    itemOut["strVersionID"] = TextValue(item.strVersionID);
    Json::Value& words = itemOut["vtAnswersItem"] = Json::Value(Json::arrayValue);
    for (const FollowReadWord& word : item.vtAnswersItem) {
      Json::Value& wordOut = words.append(Json::Value(Json::objectValue));
      wordOut["nReadTimes"] = word.nReadTimes;
      wordOut["nAudioDuration"] = word.nAudioDuration;
      wordOut["strAudioUrl"] = StoredPath(word.strAudioUrl, workRoot);
      wordOut["strWord"] = TextValue(word.strWord);
    }
  }
}

bool FollowReadContent::FromJson(const Json::Value& in) { return FromJson(in, GetWorkRoot()); }

// Everything is read into a local record and copied into *this only at the end, so a failed read
// leaves the record exactly as it was.
bool FollowReadContent::FromJson(const Json::Value& in, const std::string& workRoot) {
  Reader fields(in, workRoot);
  FollowReadContent read;
  read.lAudioDuration = fields.Int("lAudioDuration");
  read.lAudioCounts = fields.Int("lAudioCounts");
  read.strMediaDir = fields.Path("strMediaDir");
  read.strMainJsonFile = fields.Path("strMainJsonFile");
  read.strUserAnswersJsonFile = fields.Path("strUserAnswersJsonFile");
  // Object gives a null value for a missing member, so the head is still read, from null; nullptr
  // means a member of another kind, and that has already failed fields.
  const Json::Value* mainJson = fields.Object("mainjson");
  if (mainJson && !read.head.FromJson(*mainJson)) fields.Fail();
  if (const Json::Value* items = fields.Array("vtItem")) {
    for (Json::ArrayIndex i = 0; i < items->size(); ++i) {
      // Each item gets its own Reader; an element that is not an object fails that reader when it
      // is built, and its members then read as defaults.
      Reader itemFields((*items)[i], workRoot);
      FollowReadItem item;
      item.nAssess = itemFields.Int("nAssess");
      item.fscore = itemFields.Float("fscore");
      item.strVersionID = itemFields.Text("strVersionID");
      if (const Json::Value* words = itemFields.Array("vtAnswersItem")) {
        for (Json::ArrayIndex j = 0; j < words->size(); ++j) {
          Reader wordFields((*words)[j], workRoot);
          FollowReadWord word;
          word.nReadTimes = wordFields.Int("nReadTimes");
          word.nAudioDuration = wordFields.Int("nAudioDuration");
          word.strAudioUrl = wordFields.Path("strAudioUrl");
          word.strWord = wordFields.Text("strWord");
          item.vtAnswersItem.push_back(std::move(word));
          // A word's failure is passed up to its item, and the item's failure to fields below, so
          // a wrong kind at any depth fails the whole read.
          if (!wordFields.ok()) itemFields.Fail();
        }
      }
      // Failed items are still added to the list, but the list is thrown away at the check below.
      read.vtItem.push_back(std::move(item));
      if (!itemFields.ok()) fields.Fail();
    }
  }
  if (!fields.ok()) return false;
  *this = std::move(read);
  return true;
}
