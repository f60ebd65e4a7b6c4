// Feeds arbitrary bodies to the answer readers of the service operations.
// The first byte picks the reader, the rest is the body; every reader must
// come back with a result, never crash or throw. Add a line to kReaders for
// each operation whose answer has a reader of its own.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "records/do_work_record.h"
#include "service/json_fields.h"
#include "service/service_answer.h"
#include "service/web_api_accounts.h"
#include "service/web_api_books.h"
#include "service/web_api_classes.h"
#include "service/web_api_corrections.h"
#include "service/web_api_events.h"
#include "service/web_api_homework.h"
#include "service/web_api_messages.h"
#include "service/web_api_phone.h"
#include "service/web_api_registration.h"
#include "service/web_api_schools.h"
#include "service/web_api_services.h"
#include "service/web_api_text.h"
#include "service/web_api_token.h"
#include "service/web_api_video.h"

namespace {

using Reader = void (*)(std::string_view body);

// Feeds each input to one group of answer readers: LLVMFuzzerTestOneInput takes the first byte
// modulo the length of kReaders to pick a function, and passes the remaining bytes on as the body.
// Each function sets up empty output records and calls one or more webapi readers on the same
// body, one after another, dropping every result. The only check is that the process survives.
// Some groups reuse one output object across several readers, so a later reader can start from
// what an earlier one left behind.
void ReadConvention(std::string_view body) {
  // Parses the same body under each of the three success rules, so one input runs through every
  // ServiceAnswer convention listed here.
  for (webapi::SuccessRule rule : {webapi::SuccessRule::kRetErrcodeAndMsg, webapi::SuccessRule::kRetAndErrcode,
                                   webapi::SuccessRule::kMsgOnly}) {
    webapi::ServiceAnswer answer = webapi::ServiceAnswer::Read(body, rule);
    // Builds the result text from kCannotConnectTexts only for the work it does; the text is
    // discarded.
    answer.ResultText(webapi::kCannotConnectTexts);
    // The field getters run only when RequireData hands back a data value.
    if (const Json::Value* data = answer.RequireData()) {
      webapi::JsonFields fields(*data);
      // Member names exist only for objects. For arrays, scalars and null the loop runs over an
      // empty vector, so JsonFields is built but no getter is called.
      for (const std::string& key : data->isObject() ? data->getMemberNames() : std::vector<std::string>{}) {
        // Each key is read as all five types, so a value is also passed to the four getters that
        // don't match it: a text value "x", for instance, reaches Int, Int64, Double and Bool.
        fields.Int(key);
        fields.Int64(key);
        fields.Double(key);
        fields.Bool(key);
        fields.Text(key);
      }
    }
  }
}

void ReadToken(std::string_view body) {
  TokenRecord token;
  // The token is filled, or not, and then discarded; only the absence of a crash matters.
  webapi::ReadTokenAnswer(body, token);
}

void ReadMyClasses(std::string_view body) {
  std::vector<ClassRecord> classes;
  webapi::ReadMyClassesAnswer(body, classes);
}

void ReadClassRelations(std::string_view body) {
  NewClassRecord created;
  // Six readers get the same body, each with its own fresh output object, so one reader's partial
  // output never reaches another.
  webapi::ReadCreateClassAnswer(body, created);
  std::vector<SchoolRecord> schools;
  webapi::ReadMySchoolAnswer(body, schools);
  std::vector<ClassMemberRecord> members;
  webapi::ReadClassMembersAnswer(body, members);
  webapi::ReadApplyClassAnswer(body);
  webapi::ReadPlainSuccessAnswer(body);
  ClassRecord details;
  webapi::ReadClassDetailsAnswer(body, details);
}

void ReadServiceState(std::string_view body) {
  std::vector<UserServiceState> states;
  std::map<std::int32_t, std::string> activeByUser;
  // The states vector and the activeByUser map are both filled by this one call.
  webapi::ReadServiceStateAnswer(body, states, activeByUser);
  std::vector<VpaneServiceRecord> services;
  webapi::ReadVpaneServiceAnswer(body, services);
  VpaneServiceRecord current;
  webapi::ReadSubscribeServiceAnswer(body, current);
  webapi::ReadSetSubscribeServiceAnswer(body);
}

void ReadSchoolSearchAndReport(std::string_view body) {
  std::vector<SchoolRecord> schools;
  std::int32_t total = 0;
  webapi::ReadSearchSchoolAnswer(body, schools, total);
  std::vector<StudentWorkReport> reports;
  webapi::ReadClassReportAnswer(body, reports);
}

void ReadAccounts(std::string_view body) {
  sUserInfo info;
  webapi::ReadInfoBaseAnswer(body, info);
  // info is not reset between the two calls, so ReadUserInfoAnswer starts from whatever
  // ReadInfoBaseAnswer left in it.
  webapi::ReadUserInfoAnswer(body, info);
  UserInfoRecord record;
  webapi::ReadStudentInfoAnswer(body, record);
  webapi::ReadSetPwdAnswer(body);
}

void ReadPhone(std::string_view body) {
  std::int32_t userId = 0;
  std::string mobile;
  std::vector<EduAdviserRecord> advisers;
  webapi::ReadPhoneStatusAnswer(body);
  // userId is shared with ReadUserByMobileAnswer, and mobile is shared by the two bind readers, so
  // these readers also run on values that earlier readers have already written.
  webapi::ReadSignInAnswer(body, userId);
  webapi::ReadBindMobileAnswer(body, mobile);
  webapi::ReadBindInfoAnswer(body, mobile);
  webapi::ReadUserByMobileAnswer(body, userId);
  webapi::ReadVpaneAdvisorAnswer(body, advisers);
}

void ReadStudentRegistration(std::string_view body) {
  std::string userName;
  std::string userId;
  webapi::ReadRegisterStudentAnswer(body, userName, userId);
}

void ReadHomework(std::string_view body) {
  std::string message;
  webapi::ReadPublishWorkAnswer(body, message);
  std::vector<PublishedWorkRecord> records;
  std::int32_t pageCount = 0;
  std::map<std::string, WorkCacheRow> rows;
  webapi::ReadPublishWorkRecordsAnswer(body, records, pageCount, rows);
  std::vector<WorkMemberRecord> members;
  webapi::ReadWorkMembersAnswer(body, members);
  std::int32_t count = 0;
  webapi::ReadAddCountAnswer(body, count);
  std::vector<SelfLearnAddCount> chapters;
  webapi::ReadSelfLearnAddCountAnswer(body, chapters);
}

void ReadSiteMessages(std::string_view body) {
  SiteMessageList page;
  webapi::ReadMsgsByTypeAnswer(body, page);
  std::int32_t count = 0;
  webapi::ReadNoReadMsgCountAnswer(body, count);
  webapi::ReadSetMsgReadAnswer(body);
}

void ReadVideoWork(std::string_view body) {
  std::vector<VideoSelfLearnRecord> resources;
  webapi::ReadVideoSelfLearnRecordsAnswer(body, resources);
  std::vector<UserFirstScoreRecord> scores;
  webapi::ReadFirstScoreAnswer(body, scores);
  std::vector<UserVideoAnswersRecord> answers;
  webapi::ReadVideoAnswersAnswer(body, answers);
  std::vector<VideoWorkPublishRecord> works;
  webapi::ReadVideoPublishRecordsAnswer(body, works);
  std::vector<WorkContentRecord> contents;
  webapi::ReadWorkContentsAnswer(body, contents);
  std::vector<ExaminationOrderItem> order;
  webapi::ReadExaminationOrderAnswer(body, order);
}

void ReadBooks(std::string_view body) {
  std::vector<CatalogueNode> nodes;
  // Fixed package, class and chapter arguments; only the body varies. nodes is reused by
  // ReadCataloguesAnswer below, so that reader starts from this one's output.
  webapi::ReadBookCataloguesAnswer(body, 3056, nodes);
  webapi::ReadCataloguesAnswer(body, nodes);
  std::vector<WorkInfo4> chapter;
  webapi::ReadChapterResourcesAnswer(body, 52011, 3056, "c12", chapter);
  std::vector<BookResourceRecord> resources;
  webapi::ReadBookResourcesAnswer(body, resources);
  std::string paper;
  webapi::ReadExaminationDataAnswer(body, paper);
  std::vector<ServiceProductPage> pages;
  webapi::ReadServiceProductsAnswer(body, pages);
}

void ReadWorkEvents(std::string_view body) {
  webapi::ReadDataIsOneAnswer(body);
  webapi::IsJsonAnswer(body);
  webapi::ReadCommentWorkAnswer(body);
  webapi::ReadDelWorkAnswer(body);
}

void ReadUnitTestsAndSelfStudy(std::string_view body) {
  std::vector<UnitTestWorkRecord> tests;
  std::int32_t pageCount = 0;
  std::map<std::string, WorkCacheRow> rows;
  webapi::ReadClassUnitTestWorksAnswer(body, tests, pageCount, rows);
  std::vector<ServiceProductRecord> books;
  std::vector<WorkCacheRow> bookRows;
  // pageCount still holds what ReadClassUnitTestWorksAnswer wrote into it.
  webapi::ReadSelfLearnBooksAnswer(body, books, pageCount, bookRows);
  // Two SubmissionKind values that differ in every field; each one gets a fresh works vector.
  for (const webapi::SubmissionKind& kind : {webapi::SubmissionKind{2, 52011, true, false},
                                             webapi::SubmissionKind{3, 52011, false, true}}) {
    std::vector<DoWorkRecord> works;
    webapi::ReadSubmitWorksAnswer(body, kind, works);
  }
}

void ReadCorrections(std::string_view body) {
  ReferAnswerRecord reference;
  webapi::ReadPaperAnswersAnswer(body, reference);
  WorkCorrectResult card;
  webapi::ReadWorkCorrectContentsAnswer(body, card);
  ListenSpeakItemScore listen;
  webapi::ReadListenCorrectContentsAnswer(body, listen);
  OnlineAnswerItemScore online;
  webapi::ReadWorkAnswersAnswer(body, online);
  webapi::IsCorrectionAccepted(body);
}

// Passes the raw body, which may be any bytes and not valid UTF-8, straight to the conversion.
void ReadText(std::string_view body) { webapi::Utf8JsonToWString(body); }

// The position in this table is the selector value: with 17 entries, byte 3 and byte 20 both
// choose ReadText, and byte 255 chooses ReadConvention. Inserting or reordering entries sends
// existing corpus inputs to different readers, so new entries go at the end.
constexpr Reader kReaders[] = {
    ReadConvention,
    ReadToken,
    ReadMyClasses,
    ReadText,
    ReadClassRelations,
    ReadServiceState,
    ReadSchoolSearchAndReport,
    ReadAccounts,
    ReadPhone,
    ReadStudentRegistration,
    ReadSiteMessages,
    ReadVideoWork,
    ReadHomework,
    ReadUnitTestsAndSelfStudy,
    ReadBooks,
    ReadWorkEvents,
    ReadCorrections,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no selector byte, so this returns before data[0] is read.
  if (size == 0) return 0;
  constexpr std::size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];
  Reader reader = kReaders[data[0] % kReaderCount];
  // The selector byte is not part of the body; a one-byte input gives the chosen reader an empty
  // body.
  reader(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  // Returns 0 for every input, which is what libFuzzer expects from this entry point.
  return 0;
}
