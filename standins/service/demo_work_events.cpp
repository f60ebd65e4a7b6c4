// Demo comments and check events: the demo teacher has already commented on
// two submissions of his oldest homework with submissions and collected
// them, so the submission list shows a stored comment from the start.
#include "standins/service/demo_data.h"

namespace standin::demo {

bool SeedWorkEvents(StandinStore& store) {
  std::vector<SqlRow> submissions = store.Query(
      "SELECT s.do_work_id, s.work_id, b.publish_date FROM homework_submissions s"
      " JOIN homework_works w ON w.work_id = s.work_id JOIN homework_batches b ON b.batch_id = w.batch_id"
      " WHERE b.publish_user_id = ? AND w.work_id = (SELECT w2.work_id FROM homework_works w2"
      "  JOIN homework_batches b2 ON b2.batch_id = w2.batch_id WHERE b2.publish_user_id = ?"
      "  AND EXISTS (SELECT 1 FROM homework_submissions s2 WHERE s2.work_id = w2.work_id)"
      "  ORDER BY b2.publish_date, w2.work_id LIMIT 1)"
      " ORDER BY s.submit_date, s.do_work_id LIMIT 2",
      {std::int64_t{kTeacherUserId}, std::int64_t{kTeacherUserId}});
  if (submissions.empty()) return true;
  std::string ids = "[";
  for (const SqlRow& row : submissions) {
    if (!store.Execute("UPDATE homework_submissions SET comment_content = ? WHERE do_work_id = ?",
                       {std::string(kDemoComment), row.Text(0)})) {
      return false;
    }
    ids += (ids.size() > 1 ? ",\"" : "\"") + row.Text(0) + "\"";
  }
  ids += "]";
  return store.Execute(
      "INSERT INTO work_events (user_id, event_name, work_id, do_work_ids, received_at) VALUES (?,?,?,?,?)",
      {std::int64_t{kTeacherUserId}, std::string("checkWork"), submissions[0].Text(1), ids,
       submissions[0].Int(2) + 24 * 3600});
}

}  // namespace standin::demo
