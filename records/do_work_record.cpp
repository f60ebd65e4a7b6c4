// The work record's JSON text and the unit test's answer page it keeps.
#include "records/do_work_record.h"

#include <memory>
#include <sstream>
#include <sys/stat.h>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "records/record_json.h"
#include "platform/win/codepage.h"
#include "platform/win/shell_folders.h"
#include "shell/helpers_data_paths.h"
#include "shell/json_document.h"
#include "shell/project_module_controller.h"

using correct_json::Reader;
using correct_json::TextValue;

namespace {

// The answer page is UTF-16LE after a byte-order mark; a file shorter than
// this holds no more than the mark and is written again.
constexpr off_t kAnswerPageMinSize = 3;

// Empty indentation writes the whole object on one line, with no newlines or spaces added for
// layout.
std::string WriteCompact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;  // texts as UTF-8 bytes, not \u escapes
  return Json::writeString(builder, value);
}

// On failure root keeps whatever the caller passed in; only a parsed document replaces it.
bool ParseText(const std::string& text, Json::Value& root) {
  std::optional<Json::Value> parsed = ParseJsonDocument(text);
  if (parsed) root = std::move(*parsed);
  return parsed.has_value();
}

}  // namespace

// Writes the page only when stat fails or the path is a regular file under 3 bytes. A directory,
// another non-regular file, or a regular file of 3 bytes or more is left as it is.
void KeepUnitTestAnswerPage(const std::string& path, const std::string& descrip) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) || info.st_size >= kAnswerPageMinSize) return;
  }
  // When conversion gives nothing, the page is just the 2-byte mark FF FE. That is under
  // kAnswerPageMinSize, so the next call writes it again.
  std::optional<std::string> utf16 = win::Utf8ToUtf16LeBytes(descrip);
  // A page that cannot be written is left out: the record reads all the same.
  (void)win::WriteFileAtomically(path, std::string("\xFF\xFE", 2) + utf16.value_or(std::string()));
}

namespace {

// One call shape for the five result types, each serializing itself into the member it is handed.
template <typename Result>
void WriteResult(const Result& result, Json::Value& out, const std::string& workRoot) {
  result.ToJson(out, workRoot);
}

}  // namespace

// The empty string stands for "no result member": ToJson writes none and FromJson skips the result
// read.
const char* WorkResultKey(std::int32_t moduleId) {
  switch (moduleId) {
    case kModuleUnitTest: return "scorrectresult";
    case kModuleListenSpeak: return "AnswersContentOfTingShuoMoKao";
    case kModuleFollowRead: return "AnswersContentOfTongBuGenDu";
    case kModuleVideoExplain: return "AnswersContentOfVideoExplan";
    case kModuleOnlineAnswer: return "AnswersContentOfOnlineAnswer";
    default: return "";
  }
}

// Both one-argument overloads use GetWorkRoot; the two-argument forms take the root explicitly.
std::string DoWorkRecord::ToJson() const { return ToJson(GetWorkRoot()); }

// Only the result of the record's own module is written. The results held for the other modules
// are left out of the text.
std::string DoWorkRecord::ToJson(const std::string& workRoot) const {
  Json::Value out(Json::objectValue);
  out["nUserId"] = nUserId;
  out["nModuleId"] = nModuleId;
  out["nWorkStatus"] = nWorkStatus;
  out["nSubmitDate"] = nSubmitDate;
  out["nWorkLong"] = nWorkLong;
  out["nSubmitCount"] = nSubmitCount;
  out["nCodeId"] = nCodeId;
  // Converted to double for the JSON value, and read back with Float.
  out["fActualScore"] = static_cast<double>(fActualScore);
  out["eUploadStatus"] = eUploadStatus;
  out["nDate"] = nDate;
  out["nClassID"] = nClassID;
  out["nCorrectCode"] = nCorrectCode;
  out["nResRecvStatu"] = nResRecvStatu;
  out["eWorkType"] = eWorkType;
  // Flags go out as the integers 0 and 1, not JSON booleans, and FromJson reads them back with
  // Flag.
  out["bObjectiveHadCorrected"] = bObjectiveHadCorrected ? 1 : 0;
  out["bSubjectiveHadCorrected"] = bSubjectiveHadCorrected ? 1 : 0;
  out["bCorrectResultHasModify"] = bCorrectResultHasModify ? 1 : 0;
  out["bFinishLoadUploadResult"] = bFinishLoadUploadResult ? 1 : 0;
  out["bIsValide"] = bIsValide ? 1 : 0;
  out["strDoWorkId"] = TextValue(strDoWorkId);
  out["strUserName"] = TextValue(strUserName);
  out["strPackageId"] = TextValue(strPackageId);
  out["strCId"] = TextValue(strCId);
  out["strVersionId"] = TextValue(strVersionId);
  out["strResourceName"] = TextValue(strResourceName);
  out["strParentVersionId"] = TextValue(strParentVersionId);
  out["strResourceType"] = TextValue(strResourceType);
  out["strWorkId"] = TextValue(strWorkId);
  out["strDoWorkPackageUrl"] = TextValue(strDoWorkPackageUrl);
  out["strCommentContent"] = TextValue(strCommentContent);
  const char* key = WorkResultKey(nModuleId);
  // The default case never indexes out, so an unknown module adds no member under the empty key.
  switch (nModuleId) {
    case kModuleUnitTest: WriteResult(scorrectresult, out[key], workRoot); break;
    case kModuleListenSpeak: WriteResult(AnswersContentOfTingShuoMoKao, out[key], workRoot); break;
    case kModuleFollowRead: WriteResult(AnswersContentOfTongBuGenDu, out[key], workRoot); break;
    case kModuleVideoExplain: WriteResult(AnswersContentOfVideoExplan, out[key], workRoot); break;
    case kModuleOnlineAnswer: WriteResult(AnswersContentOfOnlineAnswer, out[key], workRoot); break;
    default: break;
  }
  return WriteCompact(out);
}

bool DoWorkRecord::FromJson(const std::string& text, std::int32_t teacherId) {
  return FromJson(text, teacherId, GetWorkRoot());
}

// Returns false when the text is not a JSON object, a field read fails, or the module's result
// fails. *this then stays exactly as it was.
bool DoWorkRecord::FromJson(const std::string& text, std::int32_t teacherId, const std::string& workRoot) {
  Json::Value root;
  if (!ParseText(text, root) || !root.isObject()) return false;
  // Every field is read through fields, and its ok() after the last read decides whether the copy
  // replaces *this.
  Reader fields(root, workRoot);
  // Read into a copy: the other modules' results stay, and a damaged text
  // changes nothing.
  DoWorkRecord read = *this;
  read.nUserId = fields.Int("nUserId");
  read.nModuleId = fields.Int("nModuleId");
  read.nWorkStatus = fields.Int("nWorkStatus");
  read.nSubmitDate = fields.Int("nSubmitDate");
  read.nWorkLong = fields.Int("nWorkLong");
  read.nSubmitCount = fields.Int("nSubmitCount");
  read.nCodeId = fields.Int("nCodeId");
  read.fActualScore = fields.Float("fActualScore");
  read.eUploadStatus = fields.Int("eUploadStatus");
  read.nDate = fields.Int("nDate");
  read.nClassID = fields.Int("nClassID");
  read.nCorrectCode = fields.Int("nCorrectCode");
  read.nResRecvStatu = fields.Int("nResRecvStatu");
  read.eWorkType = fields.Int("eWorkType");
  read.bObjectiveHadCorrected = fields.Flag("bObjectiveHadCorrected");
  read.bSubjectiveHadCorrected = fields.Flag("bSubjectiveHadCorrected");
  read.bCorrectResultHasModify = fields.Flag("bCorrectResultHasModify");
  read.bIsValide = fields.Flag("bIsValide");
  // ToJson still writes this flag, but a read always clears it.
  read.bFinishLoadUploadResult = 0;  // in memory only
  read.strDoWorkId = fields.Text("strDoWorkId");
  read.strUserName = fields.Text("strUserName");
  read.strPackageId = fields.Text("strPackageId");
  read.strCId = fields.Text("strCId");
  read.strVersionId = fields.Text("strVersionId");
  read.strResourceName = fields.Text("strResourceName");
  read.strParentVersionId = fields.Text("strParentVersionId");
  read.strResourceType = fields.Text("strResourceType");
  read.strWorkId = fields.Text("strWorkId");
  read.strDoWorkPackageUrl = fields.Text("strDoWorkPackageUrl");
  read.strCommentContent = fields.Text("strCommentContent");

  // The module comes from the text just read, not from *this, so the text chooses which result is
  // replaced.
  const char* key = WorkResultKey(read.nModuleId);
  if (*key) {
    // A missing member reads as an empty object: a default result.
    const Json::Value* member = fields.Object(key);
    bool resultOk = member != nullptr;
    if (member) {
      switch (read.nModuleId) {
        case kModuleUnitTest: {
          // A fresh default result is parsed, so nothing from the previous result carries over. It
          // is stored even when its read fails, but then the whole copy is thrown away.
          UnitTestCorrectResult result;
          resultOk = result.FromJson(*member, workRoot);
          read.scorrectresult = std::move(result);
          break;
        }
        case kModuleListenSpeak: {
          ListenSpeakContent result;
          resultOk = result.FromJson(*member, workRoot);
          read.AnswersContentOfTingShuoMoKao = std::move(result);
          break;
        }
        case kModuleFollowRead: {
          FollowReadContent result;
          resultOk = result.FromJson(*member, workRoot);
          read.AnswersContentOfTongBuGenDu = std::move(result);
          break;
        }
        case kModuleVideoExplain: {
          VideoExplainContent result;
          resultOk = result.FromJson(*member, workRoot);
          read.AnswersContentOfVideoExplan = std::move(result);
          break;
        }
        case kModuleOnlineAnswer: {
          OnlineAnswerContent result;
          resultOk = result.FromJson(*member, workRoot);
          read.AnswersContentOfOnlineAnswer = std::move(result);
          break;
        }
        default: break;
      }
    }
    // A null member or a failed result read marks fields as failed, so nothing is kept.
    if (!resultOk) fields.Fail();
  }
  if (!fields.ok()) return false;
  *this = std::move(read);

  // Runs only after the record is committed. The page's path comes from teacherId, the class and
  // the code id, and an existing page of 3 bytes or more is not rewritten.
  if (nModuleId == kModuleUnitTest)
    KeepUnitTestAnswerPage(GetVezezeVoraHtmlPath(teacherId, nClassID, nCodeId), scorrectresult.strDescrip);
  return true;
}
