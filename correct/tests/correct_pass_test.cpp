// One automatic correction pass as the program runs it: the demo teacher
// signs in to the stand-in, lists real hand-ins of published homework
// (follow-reading, listening-speaking, video and online-answer work) and of
// unit tests with the web client, and the correction manager downloads and
// corrects them with the program's correction, CorrectWork. Every accepted record comes
// back once with its code; unit tests are read to their cards' truth; the
// version folders hold the reference answers and their media; hand-ins the
// teacher already corrected at the service get the service's marks in
// their answer files. The same records corrected again on the caller's
// thread give the same codes, and the check file handed to the correcting
// program points at files that exist and reads back in that program's own
// parser.
#include <gtest/gtest.h>

#include <json/json.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "correct/correct_codes.h"
#include "correct/correct_mng.h"
#include "correct/correct_result_json.h"
#include "correct/check_files.h"
#include "records/do_work_record.h"
#include "correct/ref_media.h"
#include "correct/refer_answer_cache.h"
#include "correct/tests/card_package.h"
#include "correct/tests/standin_card_test.h"
#include "correct/tests/correct_mng_pass.h"
#include "correct/work_correct.h"
#include "correct/work_folders.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_corrections.h"
#include "standins/gradewell/gradewell_files.h"
#include "standins/service/demo_media.h"
#include "store/answer_item_db.h"

namespace {

namespace demo = standin::demo;
using correct_test::DrivePass;
using correct_test::PassOutcome;

constexpr std::int32_t kHomeworkModules[] = {kModuleFollowRead, kModuleListenSpeak, kModuleVideoExplain,
                                             kModuleOnlineAnswer};
// Hand-ins of each homework module taken into the pass.
constexpr std::size_t kPerModule = 3;
// A work type nobody corrects.
constexpr std::int32_t kUncorrectedModule = 7;

bool IsRegularFile(const std::string& path, bool nonEmpty = true) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (!nonEmpty || info.st_size > 0);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return Json::Value();
  return value;
}

// The item version ids of a package the stand-in makes for a version.
std::string FirstItemVersion(const DoWorkRecord& record) { return record.strVersionId + "-1"; }

class CorrectPassTest : public cardtest::StandinCardTest {
 protected:

  // Every hand-in of the homework the teacher published, page by page as
  // the collection reads them.
  std::vector<DoWorkRecord> PublishedHandIns() {
    std::vector<PublishedWorkRecord> published;
    std::int32_t pageCount = 0;
    EXPECT_EQ(client_->GetPublishWorkRecords(published, 1, pageCount), 1);
    for (std::int32_t page = 2; page <= pageCount; ++page) {
      EXPECT_EQ(client_->GetPublishWorkRecords(published, page, pageCount), 1) << page;
    }
    std::vector<DoWorkRecord> handIns;
    for (const PublishedWorkRecord& homework : published) {
      for (const PublishedWorkTarget& target : homework.workList) {
        EXPECT_EQ(client_->GetStudentSubmitWorks(target.workId, handIns), 1) << target.workId;
      }
    }
    return handIns;
  }

  // kPerModule hand-ins of each homework module, of as many versions as
  // there are; for listening-speaking and online answers the first is
  // corrected at the service beforehand, so the list shows it checked.
  std::vector<DoWorkRecord> ChooseHomework() {
    std::vector<DoWorkRecord> all = PublishedHandIns();
    std::vector<DoWorkRecord> chosen;
    std::set<std::string> corrected;
    for (std::int32_t module : kHomeworkModules) {
      std::vector<DoWorkRecord> ofModule;
      std::set<std::string> versions;
      for (const DoWorkRecord& work : all) {
        if (work.nModuleId != module || ofModule.size() >= kPerModule) continue;
        // A new version first; once each version has one, any hand-in.
        if (versions.insert(work.strVersionId).second) ofModule.push_back(work);
      }
      for (const DoWorkRecord& work : all) {
        if (work.nModuleId != module || ofModule.size() >= kPerModule) continue;
        auto same = [&](const DoWorkRecord& w) { return w.strDoWorkId == work.strDoWorkId; };
        if (std::none_of(ofModule.begin(), ofModule.end(), same)) ofModule.push_back(work);
      }
      EXPECT_EQ(ofModule.size(), kPerModule) << "module " << module;
      if (ofModule.empty()) continue;
      if (module == kModuleListenSpeak) corrected.insert(PostListenSpeakCorrection(ofModule[0]));
      if (module == kModuleOnlineAnswer) corrected.insert(PostOnlineAnswerCorrection(ofModule[0]));
      chosen.insert(chosen.end(), ofModule.begin(), ofModule.end());
    }
    // Listed again, as the collection would find them after the marking.
    for (DoWorkRecord& work : chosen) {
      if (!corrected.count(work.strDoWorkId)) continue;
      std::vector<DoWorkRecord> again;
      EXPECT_EQ(client_->GetStudentSubmitWorks(work.strWorkId, again), 1);
      auto found = std::find_if(again.begin(), again.end(),
                                [&](const DoWorkRecord& w) { return w.strDoWorkId == work.strDoWorkId; });
      EXPECT_NE(found, again.end());
      if (found != again.end()) work = *found;
      EXPECT_EQ(work.nWorkStatus, kWorkStatusChecked) << work.strDoWorkId;
    }
    return chosen;
  }

  std::string PostListenSpeakCorrection(const DoWorkRecord& work) {
    ListenSpeakItemScore scores;
    scores.strDoWorkID = work.strDoWorkId;
    scores.nSubmitUserID = work.nUserId;
    scores.fActualScore = 5.5f;
    // The service's version ids differ in case from the package's.
    std::string item = FirstItemVersion(work);
    std::transform(item.begin(), item.end(), item.begin(), [](unsigned char c) { return std::toupper(c); });
    scores.mapContentItem[item] = {item, 5.5f, 2, {{"My name's Amy.", 2}}};
    EXPECT_EQ(client_->CorrectListenSpeak(webapi::ListenSpeakCorrectBody(scores)), 1);
    return work.strDoWorkId;
  }

  std::string PostOnlineAnswerCorrection(const DoWorkRecord& work) {
    OnlineAnswerItemScore scores;
    scores.strDoWorkID = work.strDoWorkId;
    scores.fActualScore = 1.5f;
    const std::string item = FirstItemVersion(work);
    scores.mapContentItem[item] = {item, 1.5f, 3, {{"Let's", 1, 3, 1.5f}}};
    EXPECT_EQ(client_->SaveCorrectAnswer(webapi::OnlineAnswerCorrectBody(scores)), 1);
    return work.strDoWorkId;
  }

  // Unit-test hand-ins of the first class: one checked and the rest not,
  // with their cards' truth by do-work id.
  std::vector<DoWorkRecord> ChooseUnitTests(std::map<std::string, Json::Value>& truths) {
    const std::int32_t classId = demo::kClasses[0].classId;
    std::vector<UnitTestWorkRecord> tests;
    std::int32_t pageCount = 0;
    EXPECT_EQ(client_->GetClassUnitTestWorks(tests, std::to_string(classId), 1, 50, pageCount), 1);
    std::vector<DoWorkRecord> chosen;
    bool checked = false;
    std::size_t unchecked = 0;
    for (const UnitTestWorkRecord& test : tests) {
      std::vector<DoWorkRecord> works;
      EXPECT_EQ(client_->GetStudentUnitTestWorks(classId, test.codeId, works), 1) << test.codeId;
      for (DoWorkRecord& work : works) {
        const bool isChecked = work.nWorkStatus == kWorkStatusChecked;
        if (isChecked ? checked : unchecked >= 2) continue;
        Json::Value truth = service_.CardTruth(work.strDoWorkId);
        EXPECT_TRUE(truth.isObject()) << work.strDoWorkId;
        if (!truth.isObject()) continue;
        if (isChecked) {
          checked = true;
        } else {
          ++unchecked;
        }
        truths[work.strDoWorkId] = std::move(truth);
        chosen.push_back(std::move(work));
      }
    }
    EXPECT_TRUE(checked) << "no checked unit-test hand-in";
    EXPECT_EQ(unchecked, 2u);
    return chosen;
  }

  static std::string VersionFolder(const DoWorkRecord& record) { return GetWorkVersionFolder(Teacher(), record); }
};

// The media a JSON file names: every address not at the outside video
// service has its file in the folder; those at it have none.
struct MediaSeen {
  std::set<std::string> dotless;
  std::set<std::string> outside;
  std::size_t present = 0;
};

void ExpectMediaOf(const std::string& jsonPath, const std::string& mediaFolder, MediaSeen& seen) {
  SCOPED_TRACE(jsonPath);
  const std::string text = testenv::ReadFile(jsonPath);
  ASSERT_FALSE(text.empty());
  MediaUrlSet urls;
  CollectMediaUrls(text, urls);
  EXPECT_FALSE(urls.empty());
  for (const std::string& url : urls) {
    const std::string name = GetUrlFileName(url);
    if (url.find("letv://") != std::string::npos) {
      seen.outside.insert(url);
      if (IsPlainMediaFileName(name)) {
        EXPECT_FALSE(IsRegularFile(mediaFolder + "/" + name, false)) << url;
      }
      continue;
    }
    ASSERT_TRUE(IsPlainMediaFileName(name)) << url;
    EXPECT_TRUE(IsRegularFile(mediaFolder + "/" + name)) << url;
    ++seen.present;
    if (name.find('.') == std::string::npos) seen.dotless.insert(name);
  }
}

TEST_F(CorrectPassTest, ARealPassOverEveryWorkType) {
  std::vector<DoWorkRecord> records = ChooseHomework();
  std::map<std::string, Json::Value> truths;
  std::vector<DoWorkRecord> unitTests = ChooseUnitTests(truths);
  ASSERT_FALSE(HasFailure());
  records.insert(records.end(), unitTests.begin(), unitTests.end());
  const std::size_t realHandIns = records.size();
  // A work type nobody corrects, its package downloadable; and a record
  // without an address, which the pass refuses.
  DoWorkRecord uncorrected = records.front();
  uncorrected.strDoWorkId += "-m7";
  uncorrected.nUserId += 100000;  // a folder of its own
  uncorrected.nModuleId = kUncorrectedModule;
  records.push_back(uncorrected);
  DoWorkRecord noAddress = records.front();
  noAddress.strDoWorkId += "-na";
  noAddress.strDoWorkPackageUrl.clear();
  records.push_back(noAddress);

  ASSERT_TRUE(service_.ForgetRequests());
  cardtest::CountedLibraryRecognition library;
  std::vector<int> passCodes(records.size(), -1);
  {
    ZCorrectMng manager(Teacher(), CorrectWorkFor(Context()));
    correct_test::PassOptions options;
    options.watchdog = std::chrono::seconds(240);
    PassOutcome pass = DrivePass(manager, records, options);
    EXPECT_FALSE(pass.timedOut);
    EXPECT_EQ(pass.end, 0);
    std::vector<int> added(realHandIns + 1, 1);
    added.push_back(0);
    EXPECT_EQ(pass.added, added);
    ASSERT_EQ(pass.delivered.size(), realHandIns + 1) << "one result per accepted record";
    std::set<DoWorkRecord*> delivered(pass.delivered.begin(), pass.delivered.end());
    for (std::size_t i = 0; i + 1 < records.size(); ++i) EXPECT_TRUE(delivered.count(&records[i])) << i;
    ASSERT_FALSE(pass.percents.empty());
    EXPECT_EQ(pass.percents.back(), 100);
  }
  EXPECT_EQ(library.released(), library.created());
  EXPECT_EQ(library.created(), static_cast<int>(unitTests.size())) << "each card is read once";
  for (std::size_t i = 0; i < records.size(); ++i) passCodes[i] = records[i].nCorrectCode;

  MediaSeen media;
  std::size_t checkedMerged = 0;
  for (std::size_t i = 0; i < realHandIns; ++i) {
    const DoWorkRecord& record = records[i];
    SCOPED_TRACE(record.strDoWorkId + " module " + std::to_string(record.nModuleId));
    EXPECT_EQ(record.nCorrectCode, kCorrectOk);
    EXPECT_EQ(record.nResRecvStatu, kResReceived);
    const std::string version = VersionFolder(record);
    switch (record.nModuleId) {
      case kModuleUnitTest: {
        const Json::Value& truth = truths.at(record.strDoWorkId);
        EXPECT_EQ(record.nUserId, std::stoll(truth["studentNumber"].asString()));
        EXPECT_FLOAT_EQ(record.scorrectresult.nScoreOfPicA, truth["objectiveScore"].asFloat());
        EXPECT_EQ(record.bObjectiveHadCorrected, 1);
        break;
      }
      case kModuleFollowRead:
        EXPECT_FALSE(record.AnswersContentOfTongBuGenDu.vtItem.empty());
        EXPECT_FALSE(IsRegularFile(version + "/refAnswer.json", false)) << "follow-reading has no shared answers";
        break;
      case kModuleListenSpeak:
      case kModuleOnlineAnswer: {
        const bool listen = record.nModuleId == kModuleListenSpeak;
        if (listen) {
          ExpectMediaOf(record.AnswersContentOfTingShuoMoKao.strRefAnswerJsonFile, version + "/Res", media);
        } else {
          EXPECT_EQ(IsValidJsonFile(version + "/refAnswer.json"), 1);
          ExpectMediaOf(version + "/refAnswer.json", version + "/Res", media);
        }
        if (record.nWorkStatus != kWorkStatusChecked) break;
        ++checkedMerged;
        EXPECT_EQ(record.bFinishLoadUploadResult, 1);
        const std::string item = FirstItemVersion(record);
        if (listen) {
          const ListenSpeakContent& content = record.AnswersContentOfTingShuoMoKao;
          ASSERT_TRUE(content.scores.mapContentItem.count(item));
          EXPECT_FLOAT_EQ(content.scores.mapContentItem.at(item).nScore, 5.5f);
          EXPECT_EQ(content.scores.mapContentItem.at(item).nAssess, 2);
          EXPECT_EQ(testenv::ReadFile(content.strUserAnswersJsonFile),
                    BuildCorrectResultJson(content.scores) + std::string(4, '\0'));
        } else {
          const OnlineAnswerContent& content = record.AnswersContentOfOnlineAnswer;
          ASSERT_TRUE(content.scores.mapContentItem.count(item));
          EXPECT_FLOAT_EQ(content.scores.mapContentItem.at(item).nScore, 1.5f);
          EXPECT_EQ(content.scores.mapContentItem.at(item).nAssess, 3);
          EXPECT_EQ(testenv::ReadFile(content.strUserAnswersJsonFile),
                    BuildCorrectResultJson2(content.scores) + std::string(4, '\0'));
        }
        break;
      }
      case kModuleVideoExplain:
        EXPECT_EQ(IsValidJsonFile(version + "/refAnswer.json"), 1);
        ExpectMediaOf(version + "/refAnswer.json", version + "/Res", media);
        EXPECT_FALSE(record.AnswersContentOfVideoExplan.scores.mapContentItem.empty());
        break;
      default:
        ADD_FAILURE() << "a hand-in of an unexpected module";
    }
  }
  EXPECT_EQ(checkedMerged, 2u);
  EXPECT_FALSE(media.dotless.empty()) << "a name without a dot was downloaded";
  EXPECT_FALSE(media.outside.empty()) << "an outside video was named";
  EXPECT_GT(media.present, media.dotless.size());
  EXPECT_EQ(records[realHandIns].nCorrectCode, kCorrectNotHandled);
  EXPECT_EQ(records.back().nCorrectCode, 0) << "the refused record is not corrected";

  // Again on this thread, as work on disk is corrected again: the same codes.
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    SCOPED_TRACE(records[i].strDoWorkId);
    EXPECT_EQ(CorrectWork(&records[i], Context()), passCodes[i]);
    EXPECT_EQ(records[i].nCorrectCode, passCodes[i]);
  }
  EXPECT_EQ(library.created(), static_cast<int>(unitTests.size())) << "corrected cards are not read again";

  // The hand-off of the online answers to the correcting program.
  std::vector<DoWorkRecord> online;
  for (std::size_t i = 0; i < realHandIns; ++i) {
    if (records[i].nModuleId == kModuleOnlineAnswer) online.push_back(records[i]);
  }
  ASSERT_EQ(online.size(), kPerModule);
  const std::string checkFile = WriteOnlineAnswerCheckFile(Teacher(), online[1].strDoWorkId, online, "checked");
  ASSERT_FALSE(checkFile.empty());
  const std::string checkBytes = testenv::ReadFile(checkFile);
  const Json::Value entries = ParseJson(checkBytes);
  ASSERT_TRUE(entries.isArray()) << checkBytes;
  ASSERT_EQ(entries.size(), online.size());
  for (Json::ArrayIndex k = 0; k < entries.size(); ++k) {
    const Json::Value& entry = entries[k];
    SCOPED_TRACE(entry["doworkid"].asString());
    EXPECT_EQ(entry["doworkid"].asString(), online[k].strDoWorkId);
    EXPECT_TRUE(IsRegularFile(entry["useranswerjsonfile"].asString())) << entry["useranswerjsonfile"];
    EXPECT_TRUE(IsFolder(entry["mediadir"].asString())) << entry["mediadir"];
    const std::string refCopy = entry["refanswerjsonfile"].asString();
    ASSERT_TRUE(IsRegularFile(refCopy)) << refCopy;
    const std::string refText = testenv::ReadFile(refCopy);
    EXPECT_NE(refText.find("file:///"), std::string::npos) << "the copy names the media on disk";
    EXPECT_EQ(refText.find(std::string(demo::kMediaPrefix) + online[k].strVersionId + "/"), std::string::npos)
        << "no address of a file on disk is left";
    EXPECT_EQ(entry["ballowmarking"].asInt(), online[k].nWorkStatus == kWorkStatusChecked ? 0 : 1);
  }

  // Read by the correcting program's parser: the same entries, and each
  // reference medium a local file that exists.
  std::vector<gradewell::CheckEntry> read;
  std::string error;
  ASSERT_TRUE(gradewell::ParseCheckFile(checkBytes, read, error)) << error;
  ASSERT_EQ(read.size(), online.size());
  for (std::size_t k = 0; k < read.size(); ++k) {
    const gradewell::CheckEntry& entry = read[k];
    SCOPED_TRACE(entry.doWorkId);
    EXPECT_EQ(entry.doWorkId, online[k].strDoWorkId);
    EXPECT_EQ(entry.userId, online[k].nUserId);
    EXPECT_EQ(entry.current, k == 1);
    EXPECT_EQ(entry.allowMarking, online[k].nWorkStatus != kWorkStatusChecked);
    EXPECT_EQ(entry.checkedResource, "checked");
    std::vector<gradewell::AnswerItem> answers;
    EXPECT_TRUE(gradewell::ParseAnswerFile(testenv::ReadFile(entry.userAnswerFile), answers, error)) << error;
    EXPECT_FALSE(answers.empty());
    gradewell::ReferenceInfo reference;
    ASSERT_TRUE(gradewell::ParseReferenceFile(testenv::ReadFile(entry.refAnswerFile), reference, error)) << error;
    std::vector<std::string> addresses = gradewell::CollectMediaAddresses(testenv::ReadFile(entry.refAnswerFile));
    ASSERT_FALSE(addresses.empty());
    for (const std::string& address : addresses) {
      const std::string local = gradewell::LocalMediaPath(address, entry.mediaDir);
      EXPECT_TRUE(IsRegularFile(local)) << address << " -> " << local;
    }
  }
}

}  // namespace
