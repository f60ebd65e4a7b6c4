// DoWorkRecord: one student's submission of one homework task, with its
// correction state and the result of its work type. The service client
// builds records from the lists of submissions, the user object stores them
// as the JSON text of ToJson in the work database, and FromJson reads them
// back.
//
// JSON form: one compact object with the scalar members under their field
// names ("nUserId" ... "strCommentContent"; flags as 0 or 1) and, for the
// modules 5, 10, 15, 123 and 124 only, the result of that module under its
// key ("scorrectresult", "AnswersContentOfTongBuGenDu",
// "AnswersContentOfTingShuoMoKao", "AnswersContentOfVideoExplan",
// "AnswersContentOfOnlineAnswer"). "bFinishLoadUploadResult" is written but
// never read: it lives in memory only. Readers take a missing member as 0,
// 0.0 or empty text, and any non-zero flag (or true) as 1.
//
// Not here: the correction itself, the reference-answer media operations
// and storage in the database.
#pragma once

#include <cstdint>
#include <string>

#include "records/follow_read_content.h"
#include "records/unit_test_result.h"
#include "records/work_content.h"

// How a submission was collected (DoWorkRecord::eWorkType).
inline constexpr std::int32_t kWorkTypeNotSet = 0;
inline constexpr std::int32_t kWorkTypeMyJob = 1;         // a published homework
inline constexpr std::int32_t kWorkTypeUnitTest = 2;      // a unit test, per class and paper
inline constexpr std::int32_t kWorkTypeAutoLearning = 3;  // a self-study book, per class and book

// Upload states of the correction result (DoWorkRecord::eUploadStatus).
inline constexpr std::int32_t kUploadNotQueued = 0;
inline constexpr std::int32_t kUploadQueued = 1;
inline constexpr std::int32_t kUploadRunning = 2;
inline constexpr std::int32_t kUploadDone = 3;
inline constexpr std::int32_t kUploadFailed = 4;

// States of the submission's package (DoWorkRecord::nResRecvStatu).
inline constexpr std::int32_t kResReceived = 0;
inline constexpr std::int32_t kResNotReceived = 1;
inline constexpr std::int32_t kResUnreadable = 2;
inline constexpr std::int32_t kResCardSideUnknown = 3;
inline constexpr std::int32_t kResNoReferenceAnswers = 4;

// The service's status of a submission that has been checked already.
inline constexpr std::int32_t kWorkStatusChecked = 4;

struct DoWorkRecord {
  std::int32_t nUserId = 0;  // the student
  std::int32_t nModuleId = kModuleNone;
  std::int32_t nWorkStatus = 0;
  std::int32_t nSubmitDate = 0;
  std::int32_t nWorkLong = 0;
  std::int32_t nSubmitCount = 0;
  std::int32_t nCodeId = 0;  // unit test: the paper
  float fActualScore = 0.0f;
  std::int32_t eUploadStatus = kUploadNotQueued;
  std::int32_t eWorkType = kWorkTypeNotSet;
  std::string strDoWorkId;
  std::string strUserName;
  std::string strPackageId;
  std::string strCId;
  std::string strVersionId;
  std::string strResourceName;
  std::string strParentVersionId;
  std::string strResourceType;
  std::string strWorkId;
  std::string strDoWorkPackageUrl;  // the submission's package ("Res.zip")
  std::string strCommentContent;
  std::int32_t nDate = 0;
  std::int32_t nClassID = 0;
  std::int32_t nCorrectCode = 0;  // result of the last automatic correction
  std::int32_t nResRecvStatu = kResReceived;
  std::int32_t bObjectiveHadCorrected = 0;
  std::int32_t bSubjectiveHadCorrected = 0;
  std::int32_t bCorrectResultHasModify = 0;
  std::int32_t bIsValide = 1;  // also the VALIDATE column beside the stored text
  std::int32_t bFinishLoadUploadResult = 0;
  UnitTestCorrectResult scorrectresult;                  // module 5
  ListenSpeakContent AnswersContentOfTingShuoMoKao;      // module 15
  FollowReadContent AnswersContentOfTongBuGenDu;         // module 10
  OnlineAnswerContent AnswersContentOfOnlineAnswer;      // module 124
  VideoExplainContent AnswersContentOfVideoExplan;       // module 123

  // The compact JSON text. Paths inside the module's result are stored
  // without the work root: the program's, or the one given.
  std::string ToJson() const;
  std::string ToJson(const std::string& workRoot) const;

  // Fills the record from a text written by ToJson, reading paths back under
  // the program's work root or the one given. False, with the record left as
  // it was, for a text that is not a JSON object or holds a member of the
  // wrong kind. Only the result of the module read is replaced; the other
  // four stay as they were.
  //
  // For a unit test (module 5) it also keeps the paper's answer page,
  // GetVezezeVoraHtmlPath(teacherId, nClassID, nCodeId): when that file is
  // missing or shorter than 3 bytes it is replaced (atomically) by the
  // UTF-16LE text of scorrectresult.strDescrip after a byte-order mark; a
  // longer file is left alone. A page that cannot be written is skipped
  // without error. teacherId is the signed-in teacher, whose data folder
  // holds the unit tests.
  bool FromJson(const std::string& text, std::int32_t teacherId);
  bool FromJson(const std::string& text, std::int32_t teacherId, const std::string& workRoot);

  std::string GetVersionId() const { return strVersionId; }

  bool operator==(const DoWorkRecord&) const = default;
};

// A unit test's answer page ("answer_CardC.html") at path: when missing or
// shorter than 3 bytes it is replaced atomically by the UTF-16LE text of
// descrip after a byte-order mark; a longer file is left alone. A page that
// cannot be written is skipped without error.
void KeepUnitTestAnswerPage(const std::string& path, const std::string& descrip);

// The per-type member's JSON key for a module; empty for a module without one.
const char* WorkResultKey(std::int32_t moduleId);
