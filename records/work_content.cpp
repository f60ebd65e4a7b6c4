// JSON form of the content records of listening-speaking, online-answer and
// video work, and of the task head they share with follow-read work.
#include "records/work_content.h"

#include "records/record_json.h"
#include "shell/project_module_controller.h"

using correct_json::FullPath;
using correct_json::Reader;
using correct_json::StoredPath;
using correct_json::TextValue;

namespace {

// --- items --------------------------------------------------------------

void WriteAnswer(const AnswerTextItem& answer, Json::Value& out) {
  // Overloaded on the answer type. WriteItem picks this overload for listening-speaking answers,
  // which carry only a type and a text.
  out["nAnswerType"] = answer.nAnswerType;
  out["strScontent"] = TextValue(answer.strScontent);
}

// An online answer's own assess and score are kept too: the teacher's marks
// merged into the answer file after a restart come from here.
void WriteAnswer(const OnlineAnswerTextItem& answer, Json::Value& out) {
  out["nAnswerType"] = answer.nAnswerType;
  out["nAssess"] = answer.nAssess;
  out["nScore"] = static_cast<double>(answer.nScore);
  out["strScontent"] = TextValue(answer.strScontent);
}

// Declared but not defined for general types. Only the two specializations below exist, so reading
// any other answer type fails at link time.
template <typename Answer>
Answer ReadAnswer(Reader& in);

template <>
AnswerTextItem ReadAnswer<AnswerTextItem>(Reader& in) {
  AnswerTextItem answer;
  answer.nAnswerType = in.Int("nAnswerType");
  answer.strScontent = in.Text("strScontent");
  return answer;
}

template <>
OnlineAnswerTextItem ReadAnswer<OnlineAnswerTextItem>(Reader& in) {
  OnlineAnswerTextItem answer;
  answer.nAnswerType = in.Int("nAnswerType");
  answer.nAssess = in.Int("nAssess");
  answer.nScore = in.Float("nScore");
  answer.strScontent = in.Text("strScontent");
  return answer;
}

// One template covers both answer kinds, and the WriteAnswer call in the loop resolves by overload
// on Answer. The answers array is always written, whether empty or not.
template <typename Answer>
void WriteItem(const AnswerContentItem<Answer>& item, Json::Value& out) {
  out["nAssess"] = item.nAssess;
  out["nScore"] = static_cast<double>(item.nScore);
  out["strVersionID"] = TextValue(item.strVersionID);
  Json::Value& answers = out["vtAnswersItem"] = Json::Value(Json::arrayValue);
  for (const Answer& answer : item.vtAnswersItem) WriteAnswer(answer, answers.append(Json::Value(Json::objectValue)));
}

// Video items use different names in JSON than in the struct: versionId goes out as
// "strVersionID", learnRecods as "LearnRecods", and each entry as "nType" and "nCount".
void WriteItem(const VideoWorkAnswerItem& item, Json::Value& out) {
  out["strVersionID"] = TextValue(item.versionId);
  out["nMasteredStatus"] = item.masteredStatus;
  out["nLearnCount"] = item.learnCount;
  Json::Value& records = out["LearnRecods"] = Json::Value(Json::arrayValue);
  for (const LearnRecordEntry& record : item.learnRecods) {
    Json::Value& entry = records.append(Json::Value(Json::objectValue));
    entry["nType"] = record.type;
    entry["nCount"] = record.count;
  }
}

// VersionKey gives the map key of an item. Overloading lets FromJson take the key from whichever
// field the item type uses.
template <typename Answer>
const std::string& VersionKey(const AnswerContentItem<Answer>& item) {
  return item.strVersionID;
}
const std::string& VersionKey(const VideoWorkAnswerItem& item) { return item.versionId; }

// This is a class template rather than a function template because function templates cannot be
// partially specialized, and the AnswerContentItem case must match any Answer.
template <typename Item>
struct ItemReader;

template <typename Answer>
struct ItemReader<AnswerContentItem<Answer>> {
  static AnswerContentItem<Answer> Read(Reader& in) {
    AnswerContentItem<Answer> item;
    item.nAssess = in.Int("nAssess");
    item.nScore = in.Float("nScore");
    item.strVersionID = in.Text("strVersionID");
    if (const Json::Value* answers = in.Array("vtAnswersItem")) {
      for (Json::ArrayIndex i = 0; i < answers->size(); ++i) {
        // Nested Readers take the parent's work root, so every level reads under the same root.
        Reader answer((*answers)[i], in.workRoot());
        item.vtAnswersItem.push_back(ReadAnswer<Answer>(answer));
        // A failed answer fails the item's Reader, and the caller then fails the CorrectJson
        // Reader in turn.
        if (!answer.ok()) in.Fail();
      }
    }
    return item;
  }
};

template <>
struct ItemReader<VideoWorkAnswerItem> {
  static VideoWorkAnswerItem Read(Reader& in) {
    VideoWorkAnswerItem item;
    item.versionId = in.Text("strVersionID");
    item.masteredStatus = in.Int("nMasteredStatus");
    item.learnCount = in.Int("nLearnCount");
    if (const Json::Value* records = in.Array("LearnRecods")) {
      for (Json::ArrayIndex i = 0; i < records->size(); ++i) {
        Reader entry((*records)[i], in.workRoot());
        LearnRecordEntry record;
        record.count = entry.Int("nCount");
        record.type = entry.Int("nType");
        item.learnRecods.push_back(record);
        if (!entry.ok()) in.Fail();
      }
    }
    return item;
  }
};

}  // namespace

// --- the head -------------------------------------------------------------

void WorkContentHead::ToJson(Json::Value& out) const {
  // Writes all thirteen head fields. The head holds no paths, so no work root is involved.
  correct_json::StartObject(out);
  out["nModuleId"] = nModuleId;
  out["nWorkLong"] = nWorkLong;
  out["nCreateTime"] = nCreateTime;
  out["strWorkId"] = TextValue(strWorkId);
  out["strPackageId"] = TextValue(strPackageId);
  out["strCID"] = TextValue(strCID);
  out["strVersionId"] = TextValue(strVersionId);
  out["strResourceName"] = TextValue(strResourceName);
  out["strParentVersionId"] = TextValue(strParentVersionId);
  out["strResourceType"] = TextValue(strResourceType);
  out["strJsonVersion"] = TextValue(strJsonVersion);
  out["strUserAnswer"] = TextValue(strUserAnswer);
  out["strRefAnswer"] = TextValue(strRefAnswer);
}

// Fills a local head and assigns it only when the Reader reports no failure, so a bad "mainjson"
// leaves this head unchanged.
bool WorkContentHead::FromJson(const Json::Value& in) {
  const std::string noRoot;
  Reader fields(in, noRoot);
  WorkContentHead head;
  head.nModuleId = fields.Int("nModuleId");
  head.nWorkLong = fields.Int("nWorkLong");
  head.nCreateTime = fields.Int("nCreateTime");
  head.strWorkId = fields.Text("strWorkId");
  head.strPackageId = fields.Text("strPackageId");
  head.strCID = fields.Text("strCID");
  head.strVersionId = fields.Text("strVersionId");
  head.strResourceName = fields.Text("strResourceName");
  head.strParentVersionId = fields.Text("strParentVersionId");
  head.strResourceType = fields.Text("strResourceType");
  head.strJsonVersion = fields.Text("strJsonVersion");
  head.strUserAnswer = fields.Text("strUserAnswer");
  head.strRefAnswer = fields.Text("strRefAnswer");
  if (!fields.ok()) return false;
  *this = std::move(head);
  return true;
}

// --- the content records --------------------------------------------------

template <typename Item>
void WorkContent<Item>::ToJson(Json::Value& out) const {
  ToJson(out, GetWorkRoot());
}

template <typename Item>
void WorkContent<Item>::ToJson(Json::Value& out, const std::string& workRoot) const {
  // The four file paths go through StoredPath against workRoot. The head is written under
  // "mainjson" and the scores under "CorrectJson".
  correct_json::StartObject(out);
  out["strMediaDir"] = StoredPath(strMediaDir, workRoot);
  out["strMainJsonFile"] = StoredPath(strMainJsonFile, workRoot);
  out["strUserAnswersJsonFile"] = StoredPath(strUserAnswersJsonFile, workRoot);
  out["strRefAnswerJsonFile"] = StoredPath(strRefAnswerJsonFile, workRoot);
  head.ToJson(out["mainjson"]);
  Json::Value& correct = out["CorrectJson"] = Json::Value(Json::objectValue);
  correct["nSubmitUserID"] = scores.nSubmitUserID;
  correct["nCodeID"] = scores.nCodeID;
  correct["fActualScore"] = static_cast<double>(scores.fActualScore);
  correct["strDoWorkID"] = TextValue(scores.strDoWorkID);
  Json::Value& items = correct["mapContentItem"] = Json::Value(Json::arrayValue);
  // The map is walked in key order, so items come out sorted by the bytes of their version id. The
  // key itself is not written; FromJson rebuilds it from each item with VersionKey. For example,
  // keys "b" and "a" are written as the item of "a", then that of "b".
  for (const auto& [versionId, item] : scores.mapContentItem) WriteItem(item, items.append(Json::Value(Json::objectValue)));
}

template <typename Item>
bool WorkContent<Item>::FromJson(const Json::Value& in) {
  return FromJson(in, GetWorkRoot());
}

template <typename Item>
bool WorkContent<Item>::FromJson(const Json::Value& in, const std::string& workRoot) {
  // Uses the same commit-on-success pattern as the head: everything is read into read, nested
  // failures are passed up through Fail, and this record changes only when all reads succeeded.
  Reader fields(in, workRoot);
  WorkContent<Item> read;
  read.strMediaDir = fields.Path("strMediaDir");
  read.strMainJsonFile = fields.Path("strMainJsonFile");
  read.strUserAnswersJsonFile = fields.Path("strUserAnswersJsonFile");
  read.strRefAnswerJsonFile = fields.Path("strRefAnswerJsonFile");
  const Json::Value* mainJson = fields.Object("mainjson");
  // A missing "mainjson" leaves the default head, whose nModuleId is kModuleNone. A head that
  // fails to read fails the whole record.
  if (mainJson && !read.head.FromJson(*mainJson)) fields.Fail();
  // Without "CorrectJson", the scores keep their defaults and the item map stays empty.
  if (const Json::Value* correctJson = fields.Object("CorrectJson")) {
    Reader correct(*correctJson, workRoot);
    read.scores.nSubmitUserID = correct.Int("nSubmitUserID");
    read.scores.nCodeID = correct.Int("nCodeID");
    read.scores.fActualScore = correct.Float("fActualScore");
    read.scores.strDoWorkID = correct.Text("strDoWorkID");
    if (const Json::Value* items = correct.Array("mapContentItem")) {
      for (Json::ArrayIndex i = 0; i < items->size(); ++i) {
        Reader itemFields((*items)[i], workRoot);
        // ItemReader<Item> is chosen at compile time, using one of the two specializations above
        // for each of the three instantiated records.
        Item item = ItemReader<Item>::Read(itemFields);
        if (!itemFields.ok()) correct.Fail();
        // The first item of a version id stays.
        std::string key = VersionKey(item);
        // try_emplace does nothing when the key is already present, and in that case item is not
        // moved from. Items for "v1", "v2" and "v1" give a map of two entries, holding the first
        // "v1".
        read.scores.mapContentItem.try_emplace(std::move(key), std::move(item));
      }
    }
    // Failures in the items fail the CorrectJson Reader, which passes them on to the record's
    // Reader here.
    if (!correct.ok()) fields.Fail();
  }
  if (!fields.ok()) return false;
  *this = std::move(read);
  return true;
}

// These are the explicit instantiations matching the extern declarations in the header. Other
// files get the member functions from here, so a new item type needs a line here too.
template struct WorkContent<AnswerContentItem<AnswerTextItem>>;
template struct WorkContent<AnswerContentItem<OnlineAnswerTextItem>>;
template struct WorkContent<VideoWorkAnswerItem>;
