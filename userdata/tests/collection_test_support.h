// What the collection tests share: the demo teacher signed in without the
// service (offline, the submission lists answered from the work-records
// cache the test fills), a window of the test's thread registered for 1127
// and 1128, submissions made to measure with their packages on disk, and a
// wait for the end of a collection.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "records/do_work_record.h"
#include "correct/work_folders.h"
#include "service/tests/service_test_support.h"
#include "testing/test_env.h"
#include "userdata/tests/user_obj_test_support.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"

namespace collection_test {

inline constexpr std::int32_t kTeacher = standin::demo::kTeacherUserId;

// One submission of a published homework (listening and speaking, module 15)
// as the service lists it.
struct Submission {
  std::string doWorkId;
  std::int32_t userId = 0;
  std::string versionId = "v-1";
  std::int32_t submitDate = 1'700'000'000;
};

inline Json::Value SubmissionElement(const std::string& workId, const Submission& s) {
  Json::Value element(Json::objectValue);
  element["userId"] = s.userId;
  element["moduleId"] = 15;
  element["workStatus"] = 2;
  element["submitDate"] = s.submitDate;
  element["doWorkId"] = s.doWorkId;
  element["userName"] = "学生" + std::to_string(s.userId);
  element["packageId"] = "3058";
  element["cId"] = "30586";
  element["versionId"] = s.versionId;
  element["resourceName"] = "Unit 6 听说训练";
  element["workId"] = workId;
  // Never fetched: the tests put the package in place first.
  element["doWorkPackageUrl"] = "http://127.0.0.1:9/packages/" + s.doWorkId + "/Res.zip";
  element["commentContent"] = "";
  return element;
}

inline std::string SubmissionListAnswer(const std::string& workId, const std::vector<Submission>& submissions) {
  Json::Value body(Json::objectValue);
  body["ret"] = 0;
  body["errcode"] = 0;
  body["msg"] = "success";
  body["data"] = Json::Value(Json::arrayValue);
  for (const Submission& s : submissions) body["data"].append(SubmissionElement(workId, s));
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, body);
}

// The record the web client makes of a listed submission.
inline DoWorkRecord SubmissionRecord(const std::string& workId, const Submission& s) {
  DoWorkRecord record;
  record.eWorkType = kWorkTypeMyJob;
  record.nModuleId = kModuleListenSpeak;
  record.strWorkId = workId;
  record.strDoWorkId = s.doWorkId;
  record.nUserId = s.userId;
  record.strVersionId = s.versionId;
  record.nSubmitDate = s.submitDate;
  record.strDoWorkPackageUrl = SubmissionElement(workId, s)["doWorkPackageUrl"].asString();
  return record;
}

// A non-empty "Res.zip" in the submission's folder, so the correction
// manager corrects at once instead of downloading.
inline void PlacePackage(const DoWorkRecord& record) {
  const std::string folder = GetStudentWorkFolder(kTeacher, record);
  ASSERT_FALSE(folder.empty());
  std::filesystem::create_directories(folder);
  testenv::WriteFile(folder + "/Res.zip", "not read by the tests' correction");
}

// The offline answer of the homework's submission list, with every package
// in place.
inline void CacheSubmissions(const std::string& workId, const std::vector<Submission>& submissions) {
  ASSERT_TRUE(SaveStudentSubmitWorks(WorkRecordsDb(), workId, SubmissionListAnswer(workId, submissions)));
  for (const Submission& s : submissions) PlacePackage(SubmissionRecord(workId, s));
}

// The demo teacher signed in from the local data, with the work records
// open and a window of the test's thread registered.
class OfflineCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service_test::LoadLinkedBrand();
    if (HasFatalFailure()) return;
    // The log is the process's: this case reads only what it adds.
    logStart_ = testenv::ReadFile(service_test::OpenServiceLogs().userPath).size();
    userdata_test::StartWithoutLocalWork();
    sUserInfo info;
    info.userId = kTeacher;
    GetUserObj().SetUserInfo(info);
    GetUserObj().SetOfflineFlag(1);
    ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));
    GetUserObj().AddRegisteredWindow(window_.hwnd);
  }

  void TearDown() override {
    GetUserObj().RemoveRegisteredWindow(window_.hwnd);
    GetUserObj().StopWorkThread();
    GetUserObj().SetCorrectionForTesting({});
    GetUserObj().SetResultSaveHookForTesting({});
    CloseWorkRecordsDb();
  }

  std::vector<userdata_test::Received> Got(UINT msg, std::int32_t taskId) const {
    std::vector<userdata_test::Received> matching;
    for (const auto& r : window_.Got(msg))
      if (r.wParam == static_cast<WPARAM>(taskId)) matching.push_back(r);
    return matching;
  }

  // Pumps until the collection with the task id posted 1128.
  bool WaitForEnd(std::int32_t taskId, std::size_t count = 1,
                  std::chrono::seconds bound = std::chrono::seconds(60)) {
    return userdata_test::PumpUntil([&] { return Got(ZUserObj::kMsgRecvStopped, taskId).size() >= count; }, bound);
  }

  // The user log as written since the case began.
  std::string Log() const {
    const std::string log = testenv::ReadFile(service_test::OpenServiceLogs().userPath);
    return log.size() > logStart_ ? log.substr(logStart_) : std::string();
  }

  // The job writes its last log line after its last message: wait for it.
  bool LogGets(const std::string& line) const {
    return userdata_test::PumpUntil([&] { return Log().find(line) != std::string::npos; });
  }

  std::vector<LPARAM> Progress(std::int32_t taskId) const {
    std::vector<LPARAM> percents;
    for (const auto& r : Got(ZUserObj::kMsgCorrectProgress, taskId)) percents.push_back(r.lParam);
    return percents;
  }

  userdata_test::RecordingWindow window_;
  std::size_t logStart_ = 0;
};

}  // namespace collection_test
