// JSON form of the unit-test correction result and its reference answers.
#include "records/unit_test_result.h"

#include "records/record_json.h"
#include "shell/project_module_controller.h"

using correct_json::Reader;
using correct_json::StoredPath;
using correct_json::TextValue;

// --- reference answers ----------------------------------------------------

void sReferAnswer_DanYuanCeShi::ToJson(Json::Value& out) const {
  // The five header fields are written first, then one object per question under "AnswersObj", in
  // the order the vector holds them.
  correct_json::StartObject(out);
  out["strVersionId"] = TextValue(strVersionId);
  out["strResourceName"] = TextValue(strResourceName);
  out["strResourceType"] = TextValue(strResourceType);
  out["strCodeId"] = TextValue(strCodeId);
  out["strCardTypeId"] = TextValue(strCardTypeId);
  // The member is set to an empty array before the loop, so a paper with no questions still writes
  // "AnswersObj": [] and does not drop the key. The assignment yields the stored member, which the
  // loop then fills.
  Json::Value& questions = out["AnswersObj"] = Json::Value(Json::arrayValue);
  for (const PaperQuestionItem& question : AnswersObj) {
    Json::Value& entry = questions.append(Json::Value(Json::objectValue));
    entry["nSid"] = question.nSid;
    // Scores are float in the record and are widened to double for Json::Value. fDecideScore below
    // is handled the same way.
    entry["nScore"] = static_cast<double>(question.nScore);
    entry["nQtype"] = question.nQtype;
    entry["nIsObjective"] = question.nIsObjective;
    entry["nAssess"] = question.nAssess;
    entry["fDecideScore"] = static_cast<double>(question.fDecideScore);
    entry["strVersionId"] = TextValue(question.strVersionId);
    entry["strKnowledgePoints"] = TextValue(question.strKnowledgePoints);
    entry["strShowId"] = TextValue(question.strShowId);
    entry["strUserAnswer"] = TextValue(question.strUserAnswer);
    entry["strDoodelUrl"] = TextValue(question.strDoodelUrl);
    Json::Value& answers = entry["vtAnswer"] = Json::Value(Json::arrayValue);
    // Each reference answer becomes its own object, so vtAnswer {"A", "C"} is written as
    // [{"strAnswer": "A"}, {"strAnswer": "C"}].
    for (const std::string& answer : question.vtAnswer)
      answers.append(Json::Value(Json::objectValue))["strAnswer"] = TextValue(answer);
  }
}

// Reads into a local record and assigns it to this one only at the end, so a failed read leaves
// the old values in place. A failure is passed upward with Fail: from an answer's Reader to its
// question's, then to the record's.
bool sReferAnswer_DanYuanCeShi::FromJson(const Json::Value& in) {
  const std::string noRoot;
  Reader fields(in, noRoot);
  sReferAnswer_DanYuanCeShi read;
  read.strVersionId = fields.Text("strVersionId");
  read.strResourceName = fields.Text("strResourceName");
  read.strResourceType = fields.Text("strResourceType");
  read.strCodeId = fields.Text("strCodeId");
  read.strCardTypeId = fields.Text("strCardTypeId");
  // When Array gives no array, the question list stays empty.
  if (const Json::Value* questions = fields.Array("AnswersObj")) {
    for (Json::ArrayIndex i = 0; i < questions->size(); ++i) {
      Reader entry((*questions)[i], noRoot);
      PaperQuestionItem question;
      // Every member is read, so a question without "nAssess" holds 0.
      question.nSid = entry.Int("nSid");
      question.nScore = entry.Float("nScore");
      question.nQtype = entry.Int("nQtype");
      question.nIsObjective = entry.Int("nIsObjective");
      question.nAssess = entry.Int("nAssess");
      question.fDecideScore = entry.Float("fDecideScore");
      question.strVersionId = entry.Text("strVersionId");
      question.strKnowledgePoints = entry.Text("strKnowledgePoints");
      question.strShowId = entry.Text("strShowId");
      question.strUserAnswer = entry.Text("strUserAnswer");
      question.strDoodelUrl = entry.Text("strDoodelUrl");
      if (const Json::Value* answers = entry.Array("vtAnswer")) {
        for (Json::ArrayIndex j = 0; j < answers->size(); ++j) {
          Reader answer((*answers)[j], noRoot);
          question.vtAnswer.push_back(answer.Text("strAnswer"));
          // The answer text is kept even when its Reader failed. This does no harm, because the
          // failure marks the question and then the whole read is thrown away.
          if (!answer.ok()) entry.Fail();
        }
      }
      read.AnswersObj.push_back(std::move(question));
      // Passes the question's failure up to the record-level Reader that is checked after the
      // loop.
      if (!entry.ok()) fields.Fail();
    }
  }
  // Any failure flagged above returns false here and leaves this record untouched. Otherwise the
  // whole local read replaces it.
  if (!fields.ok()) return false;
  *this = std::move(read);
  return true;
}

// --- the result -----------------------------------------------------------

void UnitTestCorrectResult::ToJson(Json::Value& out) const { ToJson(out, GetWorkRoot()); }

// Writes the scores, the five image paths through StoredPath against workRoot, the description,
// the cloze list and the nested reference answers. The one-argument overload passes the program's
// work root from GetWorkRoot.
void UnitTestCorrectResult::ToJson(Json::Value& out, const std::string& workRoot) const {
  correct_json::StartObject(out);
  out["nScoreValueOfPicC"] = static_cast<double>(nScoreValueOfPicC);
  out["nSidOfPicC"] = nSidOfPicC;
  out["nScoreOfPicC"] = static_cast<double>(nScoreOfPicC);
  out["nScoreOfPicA"] = static_cast<double>(nScoreOfPicA);
  out["strPicALocalPath"] = StoredPath(strPicALocalPath, workRoot);
  out["strCard2OriginalPath"] = StoredPath(strCard2OriginalPath, workRoot);
  out["strPicBLocalPath"] = StoredPath(strPicBLocalPath, workRoot);
  out["strPicCLocalPath"] = StoredPath(strPicCLocalPath, workRoot);
  out["strPicCGraffitiPath"] = StoredPath(strPicCGraffitiPath, workRoot);
  out["strDescrip"] = TextValue(strDescrip);
  // As with "AnswersObj", the list is reset to an empty array first, so an empty RationalClozes
  // still writes [].
  Json::Value& clozes = out["RationalClozes"] = Json::Value(Json::arrayValue);
  for (const RationalClozeItem& cloze : RationalClozes) {
    Json::Value& entry = clozes.append(Json::Value(Json::objectValue));
    entry["Sid"] = cloze.Sid;
    entry["Score"] = static_cast<double>(cloze.Score);
    entry["Answer"] = TextValue(cloze.Answer);
    entry["ShowId"] = TextValue(cloze.ShowId);
    entry["DecideScore"] = static_cast<double>(cloze.DecideScore);
    entry["Assess"] = cloze.Assess;
  }
  // out["ReferAnswer"] creates the member, and the nested ToJson fills it through its own
  // StartObject call.
  ReferAnswer.ToJson(out["ReferAnswer"]);
}

bool UnitTestCorrectResult::FromJson(const Json::Value& in) { return FromJson(in, GetWorkRoot()); }

// Follows the same pattern as the reference-answer reader: fill a local record, pass every nested
// failure up, and commit only on success. The five paths are read with Path under workRoot, the
// counterpart of StoredPath in ToJson.
bool UnitTestCorrectResult::FromJson(const Json::Value& in, const std::string& workRoot) {
  Reader fields(in, workRoot);
  UnitTestCorrectResult read;
  read.nScoreValueOfPicC = fields.Float("nScoreValueOfPicC");
  read.nSidOfPicC = fields.Int("nSidOfPicC");
  read.nScoreOfPicC = fields.Float("nScoreOfPicC");
  read.nScoreOfPicA = fields.Float("nScoreOfPicA");
  read.strPicALocalPath = fields.Path("strPicALocalPath");
  read.strCard2OriginalPath = fields.Path("strCard2OriginalPath");
  read.strPicBLocalPath = fields.Path("strPicBLocalPath");
  read.strPicCLocalPath = fields.Path("strPicCLocalPath");
  read.strPicCGraffitiPath = fields.Path("strPicCGraffitiPath");
  read.strDescrip = fields.Text("strDescrip");
  if (const Json::Value* clozes = fields.Array("RationalClozes")) {
    for (Json::ArrayIndex i = 0; i < clozes->size(); ++i) {
      Reader entry((*clozes)[i], workRoot);
      RationalClozeItem cloze;
      cloze.Sid = entry.Int("Sid");
      cloze.Score = entry.Float("Score");
      cloze.DecideScore = entry.Float("DecideScore");
      cloze.Assess = entry.Int("Assess");
      cloze.Answer = entry.Text("Answer");
      cloze.ShowId = entry.Text("ShowId");
      read.RationalClozes.push_back(std::move(cloze));
      if (!entry.ok()) fields.Fail();
    }
  }
  // When Object gives no object, ReferAnswer keeps its default empty state. When the nested
  // FromJson fails, the record-level Reader is failed, so the whole read is discarded.
  const Json::Value* referAnswer = fields.Object("ReferAnswer");
  if (referAnswer && !read.ReferAnswer.FromJson(*referAnswer)) fields.Fail();
  if (!fields.ok()) return false;
  *this = std::move(read);
  return true;
}
