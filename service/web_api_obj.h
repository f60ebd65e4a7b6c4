// ZWebApiObj: the one client of the homework service's REST API in the
// process. It keeps the signed-in teacher's base information, the last token
// answer and the authentication query appended to every call, and offers one
// blocking method per service operation, run on the caller's thread.
//
// The shared texts are read by copy and replaced whole under the client's
// lock, so a re-sign-in on the UI thread never tears the query that a worker
// is putting into its URL.
//
// Operations live one source file per group (web_api_<group>.cpp) on a few
// shared helpers: service_url.h builds the URL, service_call.h sends it with
// its log lines and offline road (service_http.h, service_log.h and
// service_cache.h beneath it), service_answer.h checks the convention and
// json_fields.h reads the members. Each group's answer readers are declared
// in its own header (web_api_<group>.h) so the answer fuzzer reaches them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "service/class_member_record.h"
#include "service/class_record.h"
#include "service/new_class_record.h"
#include "records/school_record.h"
#include "service/service_state_records.h"
#include "service/edu_adviser_record.h"
#include "service/phone_account_info.h"
#include "service/token_record.h"
#include "service/work_report_record.h"
#include "service/user_info_record.h"
#include "service/book_records.h"
#include "service/work_info_record.h"
#include "service/site_message_record.h"
#include "records/video_work_records.h"
#include "service/homework_records.h"
#include "service/correction_records.h"
#include "records/user_info.h"

// The submission record of the correction engine (correct/do_work_record.h).
struct DoWorkRecord;

class ZWebApiObj {
 public:
  // lastError after a token request that got no answer / was refused.
  static constexpr std::int32_t kNoAnswerError = -1;
  static constexpr std::int32_t kRefusedError = 10004;

  // The client, made on first use. Safe from any thread.
  static ZWebApiObj* GetInstance();
  // Frees the client; a later GetInstance makes a new one.
  static void ReleaseInstance(ZWebApiObj* client);
  // Frees the client if one was made, and makes none: the user object
  // calls it as it ends, when a new client would only be freed again.
  static void ReleaseCurrentInstance();

  ZWebApiObj(const ZWebApiObj&) = delete;
  ZWebApiObj& operator=(const ZWebApiObj&) = delete;

  // Copies of the shared state.
  std::string GetAuthQuery() const;
  TokenRecord GetTokenInfo() const;
  sUserInfo CopyUserInfo() const;
  std::string GetAccount() const;
  std::int32_t GetLastError() const { return lastError_.load(); }

  // --- Token and authentication query (web_api_token.cpp) ---

  // The password grant. Fills token as the answer is read; on "success" the
  // authentication query is rebuilt from it. Otherwise the result is
  // "连接服务器失败" (lastError -1), the service's refusal text (lastError
  // 10004), "JSON解析失败" or "服务器应答格式错误".
  std::string RequestToken(const std::string& account, const std::string& password, TokenRecord& token);

  // --- Account and user (web_api_accounts.cpp) ---

  // The sign-in call: a non-empty stored query is used as it is, otherwise a
  // password grant makes one. Fills the teacher's base information; the
  // result is "success", "Token失效" (the stored query was refused), the
  // grant's failure text, "连接服务器失败", "JSON解析失败", "服务器应答格式错误"
  // or the service's refusal text.
  std::string GetInfoBase(const std::string& account, const std::string& password, const std::string& storedQuery);
  // Refreshes eight fields of the teacher's base information; out is the
  // client's copy afterwards (also after a failure, then unchanged). 1 or 0;
  // offline 0 without asking.
  int GetUserInfo(sUserInfo& out);
  // Any user by id; 1 and out filled, or 0 and out untouched. Offline, the
  // answer is the one cached for that user.
  int GetStudentInfo(std::int32_t userId, UserInfoRecord& out);
  // 1 when the service changed the password, else 0.
  int SetPwd(const std::string& oldPassword, const std::string& newPassword);

  // --- Phone, verification and sign-up (web_api_phone.cpp) ---
  // Each returns "success" or the text the account window shows.

  // templateId picks the SMS text: 1 binding, 2 registration, 3 password reset.
  std::string SendVerifyCode(const std::string& mobile, std::int32_t templateId);
  std::string CheckVerifyCode(const std::string& mobile, const std::string& verifyCode);
  // Binds the phone to the signed-in teacher; the user object keeps it.
  std::string BindMobile(const std::string& verifyCode, const std::string& mobile);
  // 1 when the bound phone was read into the user object, else 0.
  int GetBindInfo();
  // Registers a teacher; account.userId is set on success.
  std::string SignIn(PhoneAccountInfo& account);
  std::string SetPasswordByMobile(const PhoneAccountInfo& account);
  // The user of account.mobile; account.userId is set on success.
  std::string GetUserByMobile(PhoneAccountInfo& account);
  // Appends the advisers of the schools (ids joined by ",").
  std::string GetVpaneAdvisor(std::vector<EduAdviserRecord>& advisers, const std::string& schoolIds);

  // --- Student account registration (web_api_registration.cpp) ---

  // Creates a student account at the passport service with a signed form;
  // on "success" the account's user name and user id (as text) are set.
  std::string RegisterStudentUser(std::string& userName, std::int32_t sex, const std::string& fullName,
                                  const std::string& password, std::string& userId);

  // --- Classes, schools and relations (web_api_classes.cpp) ---

  // Appends the teacher's classes of type 1 and 6; 1 on success, else 0 and
  // nothing appended. Offline, the answer is the cached class list.
  int GetMyClasses(std::vector<ClassRecord>& classes);

  // Creates a class of the teacher. "success" with the new class in
  // created, else "无法连接服务器", "JSON解析错误", "服务器应答格式错误",
  // "数据为空" or the service's refusal text.
  std::string CreateClass(const ClassCreateParams& params, NewClassRecord& created);
  // Appends the teacher's schools; 1 on success, else 0. Offline, the answer
  // is the cached school list.
  int GetMySchool(std::vector<SchoolRecord>& schools);
  // Appends every member of a class; 1 on success, else 0. Offline, the
  // answer is the class's cached member list.
  int GetClassMembers(std::int32_t classId, std::vector<ClassMemberRecord>& members);
  // Adds a user to a class as a student. The service's "msg" ("success"
  // when it was added) whatever its codes say, else "无法连接服务器",
  // "JSON解析错误" or "服务器应答格式错误".
  std::string ApplyClass(std::int32_t classId, std::int32_t userId);
  // Removes a user from a class; 1 when the service did, else 0.
  int KickOutClass(std::int32_t classId, std::int32_t userId);
  // Completes a class record from the class's details (school, grade,
  // stage, administrator); 1 on success, else 0 and the record unchanged.
  // Offline, the answer is the class's cached details.
  int GetClassByClassId(std::int32_t classId, ClassRecord& record);
  // Renames and regrades a class; 1 when the service did, else 0.
  int UpdateClassInfoById(std::int32_t classId, std::int32_t periodId, std::int32_t gradeId,
                          const std::string& aliasName);

  // --- Service state and subscription (web_api_services.cpp) ---

  // Appends the service state of each user of a comma-separated id list;
  // 1 on success, else 0 (an empty list sends nothing). The users with an
  // active service are cached; offline, the cache answers.
  int GetServiceState(const std::string& userIds, std::vector<UserServiceState>& states);
  // Appends the services the teacher may work in; 1 on success, else 0.
  int GetVpaneService(std::vector<VpaneServiceRecord>& services);
  // Fills id, name, desc and logo of the service the teacher works in (the
  // period stays); 1 on success, else 0 and the record unchanged.
  int GetSubscribeService(VpaneServiceRecord& service);
  // Makes a service the teacher's; 1 when the service says it did, else 0.
  int SetSubscribeService(std::int32_t serviceId);

  // --- School search and class work report (web_api_schools.cpp) ---

  // One page of the school directory for an area and search words: 0 with
  // the schools appended and total set to the number of matches, else -1.
  int SearchSchool(const std::string& areaCode, std::int32_t page, const std::string& words, std::int32_t pageSize,
                   std::vector<SchoolRecord>& schools, std::int32_t& total);
  // Appends per student of a class the count and time of each kind of work
  // (module ids "5,10,15" or "10") between two times given as decimal
  // seconds since 1970; 1 on success, else 0.
  int GetDoWorkClassReport(std::int32_t classId, const std::string& moduleIds, const std::string& beginDate,
                           const std::string& endDate, std::vector<StudentWorkReport>& reports);

  // --- Site messages (web_api_messages.cpp) ---
  // Message host, no log lines, no cache; each returns 1 or 0.

  // The number of the teacher's unread messages of type 30; brandId is the
  // brand id in decimal. The count is left alone on failure.
  int GetNoReadMsgCount(std::int32_t& count, const std::string& brandId);
  // One page (counted from 1) of ten messages of type 30: the page's numbers
  // are set and its messages appended to page.messages.
  int GetMsgsByType(SiteMessageList& page, std::int32_t brandId, std::int32_t pageNumber);
  // Marks messages read; msgIds are decimal ids joined by "," (may be empty).
  int SetMsgRead(const std::string& msgIds);

  // --- Video work and work contents (web_api_video.cpp) ---
  // For the mastery-rate panel: no log lines, no cache; success is "msg"
  // "success" whatever the codes say. Each appends to the caller's list and
  // returns 1, or 0 with nothing appended.

  // The resources a class studied by itself.
  int GetVideoWorkSelfLearnRecords(const std::string& classId, std::vector<VideoSelfLearnRecord>& records);
  // The class's first scores of a self-studied resource.
  int GetFirstVideoWorkLearnSelfScore(const std::string& classId, const std::string& versionId,
                                      const std::string& packageId, const std::string& cId,
                                      std::vector<UserFirstScoreRecord>& scores);
  // The class's answer items of a self-studied resource, per student.
  int GetSelfLearnVideoWorkAnswers(const std::string& classId, const std::string& versionId,
                                   const std::string& packageId, const std::string& cId,
                                   std::vector<UserVideoAnswersRecord>& answers);
  // The video works published to a class.
  int GetVideoWorkPublishRecords(const std::string& classId, std::vector<VideoWorkPublishRecord>& works);
  // The resources of a published work.
  int GetWorkContents(const std::string& workId, std::vector<WorkContentRecord>& contents);
  // The first scores of one resource of a work.
  int GetFirstWorkScore(const std::string& workId, const std::string& versionId, const std::string& parentVersionId,
                        const std::string& resourceType, std::vector<UserFirstScoreRecord>& scores);
  // The answer items of one resource of a work, per student.
  int GetUserVideoWorkAnswers(const std::string& workId, const std::string& versionId,
                              std::vector<UserVideoAnswersRecord>& answers);
  // The questions of a paper version in their order (message host, no brand).
  int GetExaminationOrder(const std::string& versionId, std::vector<ExaminationOrderItem>& order);

  // --- Books, catalogues, chapter resources and papers (web_api_books.cpp) ---

  // A self-study book's catalogue, three levels deep, every node carrying
  // the book id; the chapter id narrows it when not empty. Offline, the
  // book's cached answer is read.
  bool GetBookCatalogues(std::vector<CatalogueNode>& nodes, std::int32_t bookId, const std::string& chapterId);
  // The resources of a chapter of a self-study book for a class, each with
  // the chapter's record key; false for a chapter without modules. Offline,
  // the chapter's cached answer is read.
  bool GetChapterResources(std::vector<WorkInfo4>& resources, std::int32_t classId, std::int32_t bookId,
                           const std::string& chapterId);
  // The data of a paper version as compact JSON text; 1 on success, else 0
  // and paper unchanged. Offline, the version's cached answer is read.
  int GetExaminationData(const std::string& versionId, std::string& paper);
  // For the assignment wizard, never cached: a page of four books of a
  // service for a school (grade 0: every grade), a book's catalogue (first
  // levels without children left out) and a chapter's resources numbered
  // in answer order.
  bool GetMyServiceProducts(std::vector<ServiceProductPage>& pages, std::int32_t serviceId, std::int32_t schoolId,
                            std::int32_t page, std::int32_t gradeId);
  bool GetCatalogues(std::vector<CatalogueNode>& nodes, const std::string& packageId, const std::string& chapterId);
  bool GetBookResources(std::vector<BookResourceRecord>& resources, const std::string& packageId,
                        const std::string& chapterId);

  // --- Homework: publishing, work lists, submissions, counts (web_api_homework.cpp) ---

  // Posts the wizard's publish text (a JSON document, sent as it is).
  // True with "作业发布成功!" when the service took it, else false with the
  // service's "msg" or "返回错误". No log line, no cache.
  bool PublishWork(const std::string& publishText, std::string& message);
  // Appends page `page` (from 1, ten homeworks a page) of the homework the
  // teacher published and sets pageCount; 1, else 0 and nothing appended.
  // Online the receiving works are cached; offline the cache answers.
  int GetPublishWorkRecords(std::vector<PublishedWorkRecord>& records, std::int32_t page, std::int32_t& pageCount);
  // One page of the unit tests / self-study books of classes (ids joined
  // by ","): appended, pageCount set; 1, else 0. Cached online, the cache
  // pages them offline.
  int GetClassUnitTestWorks(std::vector<UnitTestWorkRecord>& tests, const std::string& classIds, std::int32_t page,
                            std::int32_t pageSize, std::int32_t& pageCount);
  int GetSelfLearnBooks(std::vector<ServiceProductRecord>& books, const std::string& classIds, std::int32_t page,
                        std::int32_t pageSize, std::int32_t& pageCount);
  // Appends the students' submissions of a published work (work type 1),
  // of a unit test in a class (2) and of a self-study chapter in a class
  // (3); 1 or 0. Cached per key; offline the cache answers.
  int GetStudentSubmitWorks(const std::string& workId, std::vector<DoWorkRecord>& works);
  int GetStudentUnitTestWorks(std::int32_t classId, std::int32_t codeId, std::vector<DoWorkRecord>& works);
  int GetSelfLearnWorks(std::int32_t classId, const std::string& chapterId, std::int32_t packageId,
                        std::vector<DoWorkRecord>& works);
  // Appends the students who received a published work; 1 or 0. Cached per
  // work; offline the cache answers.
  int GetWorkMembers(const std::string& workId, std::vector<WorkMemberRecord>& members);
  // The submissions since a last-receive date ("1997-07-01 14:25:12") of a
  // published work, a unit test in a class, and per chapter of a self-study
  // book in a class. 1 with the count set (the list appended), else 0 and
  // nothing changed; offline 0 without asking. Never cached.
  int GetAddCount(const std::string& workId, const std::string& lastDate, std::int32_t& count);
  int GetPaperWorkAddCount(std::int32_t codeId, std::int32_t classId, const std::string& lastDate,
                           std::int32_t& count);
  int GetSelfLearnAddCount(std::int32_t packageId, std::int32_t classId, const std::string& lastDate,
                           std::vector<SelfLearnAddCount>& counts);

  // --- Work events, comments and withdrawal (web_api_events.cpp) ---

  // Tells the service that these submissions of a published work were
  // collected ("checkWork"). Failures are swallowed: nothing is retried.
  void WorkEventTrigger(const std::string& workId, const std::vector<std::string>& doWorkIds);
  // Assigns an answer-card submission to a student; body is the caller's
  // [{"doWorkId","userId","userName"}]. 1 when "data" is 1, else 0.
  int UpdateWorkUserInfo(const std::string& body);
  // Marks an answer-card submission (key) unusable for a reason (value).
  // 1 when "data" is 1, else 0.
  int UpdateUnitTestWorkStatus(const std::string& key, const std::string& value);
  // Comments on submissions (ids joined by ","): the service's "msg"
  // ("success" when taken) or a text of the failure.
  std::string CommentWork(const std::string& doWorkIds, const std::string& comment);
  // Withdraws a published work: 1 only when the service accepted it.
  int DelWork(const std::string& workId);

  // --- Correction results and submissions (web_api_corrections.cpp) ---

  // A unit-test paper's reference answers appended to record (the header
  // texts set); 1 or 0. Cached per paper online; offline the cache answers.
  int GetPaperAnswers(std::int32_t codeId, ReferAnswerRecord& record);
  // The service's stored result of a submission: the answer card's list is
  // replaced, the other two insert into the map (an id already there keeps
  // its item). 1 or 0; sent also offline, never cached.
  int GetWorkCorrectContents(const std::string& doWorkId, WorkCorrectResult& result);
  int GetListenWorkCorrectContents(const std::string& doWorkId, ListenSpeakItemScore& scores);
  int GetWorkAnswers(const std::string& doWorkId, OnlineAnswerItemScore& scores);
  // Send a corrected submission (a body of web_api_corrections.h); 1 when
  // the answer's "data" is 1, else 0. No offline road, no cache.
  int CorrectPaper(const std::string& body);
  int CorrectListenSpeak(const std::string& body);
  int SaveCorrectAnswer(const std::string& body);

 private:
  ZWebApiObj() = default;
  ~ZWebApiObj() = default;

  void SetAuthQuery(std::string query);
  void SetTokenInfo(const TokenRecord& token);
  void SetUserInfo(const sUserInfo& info);
  void SetAccount(std::string account);

  mutable std::mutex stateLock_;
  sUserInfo userInfo_;
  TokenRecord tokenInfo_;
  std::string authQuery_;
  std::atomic<std::int32_t> lastError_{0};
  std::string account_;
};
