// The user object's face of the collected-work details and the published
// homework it keeps; see work_details.h.
#include "service/web_api_obj.h"
#include "userdata/user_obj.h"

namespace {

// Sends what the unit-test rule asked the service to know, in order.
void SendMergeReports(ZUserObj& user, const std::vector<MergeServiceReport>& reports) {
  // A merge that asked for nothing returns before the web client is looked up.
  if (reports.empty()) return;
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  for (const MergeServiceReport& report : reports) {
    // Work-user reports go through ReportWorkUserInfo, which fetches the client itself. Status
    // reports are sent here and are skipped when no client exists, so the ones that are sent keep
    // the order of the list.
    if (report.kind == MergeServiceReport::kWorkUser)
      user.ReportWorkUserInfo(report.doWorkId, report.userId, report.userName);
    else if (client)
      client->UpdateUnitTestWorkStatus(report.doWorkId, report.reason);
  }
}

// The finder captures the user by reference, so the context is good only while the user lives;
// both merges below use it and drop it within the same call.
DetailMergeContext MakeMergeContext(const ZUserObj& user) {
  DetailMergeContext context;
  context.offline = user.IsOffline() != 0;
  context.findClassStudent = [&user](std::int32_t classId, std::int32_t userId, ZStudentObj& out) {
    return user.FindClassStudent(classId, userId, out) != 0;
  };
  return context;
}

}  // namespace

// Reports gathered by the merge are sent only after it returns, so the service hears of a change
// only once the details here already hold it.
void ZUserObj::MergeWorkDetails(const std::string& workId, const std::vector<DoWorkRecord>& records) {
  DetailMergeContext context = MakeMergeContext(*this);
  workDetails_.MergeWorkDetails(workId, records, context);
  SendMergeReports(*this, context.reports);
}

void ZUserObj::MergeUnitTestDetails(std::int32_t classId, std::int32_t codeId,
                                    const std::vector<DoWorkRecord>& records) {
  DetailMergeContext context = MakeMergeContext(*this);
  workDetails_.MergeUnitTestDetails(classId, codeId, records, context);
  SendMergeReports(*this, context.reports);
}

int ZUserObj::GetWorkDetails(const std::string& workId, const std::string& versionId,
                             std::vector<DoWorkRecord>& out) {
  return workDetails_.CopyDetails(MakeWorkDetailKey(workId, versionId), out);
}

int ZUserObj::GetUnitTestDetails(std::int32_t classId, std::int32_t codeId, std::vector<DoWorkRecord>& out) {
  return workDetails_.CopyDetails(MakeUnitTestDetailKey(classId, codeId), out);
}

void ZUserObj::UpdateWorkDetail(const DoWorkRecord& record) { workDetails_.UpdateWorkDetail(record); }

int ZUserObj::GetPublishWorkRecord(const std::string& workId, PublishedWorkRecord& out) const {
  return workDetails_.GetPublishWorkRecord(workId, out);
}

// A missing client leaves the list empty. Records are kept in the details only on a result of 1.
// RegisterPulledWork reads its published record from that kept copy.
int ZUserObj::GetPublishWorkRecords(std::vector<PublishedWorkRecord>& records, std::int32_t page,
                                    std::int32_t& pageCount) {
  records.clear();
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return 0;
  const int result = client->GetPublishWorkRecords(records, page, pageCount);
  if (result == 1) workDetails_.StorePublishWorkRecords(records);
  return result;
}

// Unlike published works, these pages are passed straight through and nothing of them is kept.
int ZUserObj::GetClassUnitTestWorks(std::vector<UnitTestWorkRecord>& tests, const std::string& classIds,
                                    std::int32_t page, std::int32_t pageSize, std::int32_t& pageCount) {
  tests.clear();
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return 0;
  return client->GetClassUnitTestWorks(tests, classIds, page, pageSize, pageCount);
}
