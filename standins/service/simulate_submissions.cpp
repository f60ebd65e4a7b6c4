// Simulated hand-ins of the demo students; see simulate_submissions.h.
#include "standins/service/simulate_submissions.h"

#include <json/json.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>

#include "standins/service/demo_data.h"
#include "standins/service/homework_store.h"
#include "standins/service/standin_brand.h"

namespace standin {
namespace {

// Number of content items in a batch's contents JSON. It is 0 when the text does not parse or is
// not an array, so such a batch gets no submissions.
std::size_t ContentCount(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value contents;
  if (!reader->parse(text.data(), text.data() + text.size(), &contents, nullptr) || !contents.isArray()) return 0;
  return contents.size();
}

// Every failure of the command prints to stderr and exits with 2.
int Fail(const std::string& message) {
  std::fprintf(stderr, "standin-service simulate: %s\n", message.c_str());
  return 2;
}

}  // namespace

int SimulateSubmissions(StandinStore& store, std::int64_t now, int limit) {
  // The reads and every hand-in of the run share this transaction; each return of -1 happens
  // before Commit.
  StandinStore::Transaction transaction(store);
  int made = 0;
  // Newest publishing first, then by work and user, so repeated runs fill receivers in the same
  // stable order.
  std::vector<SqlRow> receivers = store.Query(
      "SELECT r.work_id, r.user_id, b.contents FROM homework_receivers r"
      " JOIN homework_works w ON w.work_id = r.work_id JOIN homework_batches b ON b.batch_id = w.batch_id"
      " ORDER BY b.publish_date DESC, r.work_id, r.user_id");
  for (const SqlRow& receiver : receivers) {
    if (made >= limit) break;
    std::string workId = receiver.Text(0);
    std::int64_t userId = receiver.Int(1);
    // Content indexes this receiver has already handed in; they are skipped so a run only adds
    // missing items.
    std::set<std::int64_t> done;
    for (const SqlRow& row : store.Query("SELECT content_index FROM homework_submissions WHERE work_id = ? AND"
                                         " user_id = ?",
                                         {workId, userId})) {
      done.insert(row.Int(0));
    }
    std::size_t count = ContentCount(receiver.Text(2));
    // The limit is checked here as well, so a run may stop partway through one receiver's items
    // and the next run picks up the rest.
    for (std::size_t index = 0; index < count && made < limit; ++index) {
      if (done.count(static_cast<std::int64_t>(index))) continue;
      Submission submission;
      submission.workId = workId;
      submission.userId = userId;
      submission.contentIndex = static_cast<int>(index);
      submission.submitDate = now;
      // Deterministic rather than random. For user 3 and index 1: 120 + (93 + 17) % 600 = 230
      // seconds. For a non-negative user id the result lies in 120..719.
      submission.workLong = 120 + (userId * 31 + static_cast<std::int64_t>(index) * 17) % 600;
      // Same user 3, index 1: 60 + (21 + 3) % 41 = 84. For a non-negative user id the score lies
      // in 60..100.
      submission.actualScore = 60 + static_cast<double>((userId * 7 + static_cast<std::int64_t>(index) * 3) % 41);
      if (!SubmitHomework(store, submission)) return -1;
      ++made;
    }
  }
  // A failed commit counts as a failed run, even though every SubmitHomework call succeeded.
  if (!transaction.Commit()) return -1;
  return made;
}

int RunSimulateCommand(const std::vector<std::string>& args) {
  const char* usage = "usage: standin-service simulate --data DIR [--count N]";
  // Accepts exactly "--data DIR" or "--data DIR --count N", in that order.
  if ((args.size() != 2 && args.size() != 4) || args[0] != "--data" || args[1].empty()) return Fail(usage);
  int limit = kSimulatedPerRun;
  if (args.size() == 4) {
    const std::string& count = args[3];
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), limit);
    // Trailing characters, zero, negative numbers, values beyond int and a wrong flag word all
    // give the usage message.
    if (args[2] != "--count" || error != std::errc() || end != count.data() + count.size() || limit < 1)
      return Fail(usage);
  }
  const std::string& folder = args[1];
  std::error_code fsError;
  // Errors here are ignored; the is_directory check decides, so an existing folder passes.
  std::filesystem::create_directories(folder, fsError);
  if (!std::filesystem::is_directory(folder, fsError)) return Fail("cannot make the data folder " + folder);
  std::optional<BrandInfo> brand = LoadLinkedBrand();
  if (!brand) return Fail("no brand record is linked in");
  std::string error;
  std::unique_ptr<StandinStore> store = StandinStore::Open(folder + "/standin.db", &error);
  if (!store) return Fail("cannot open the state: " + error);
  // One timestamp serves the seeding and every submission date of this run.
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  if (!demo::SeedIfEmpty(*store, *brand, now)) return Fail("cannot write the demo data: " + store->LastError());
  int made = SimulateSubmissions(*store, now, limit);
  if (made < 0) return Fail("cannot store the submissions: " + store->LastError());
  // Only the count goes to stdout, so a calling script can read it.
  std::printf("%d\n", made);
  return 0;
}

}  // namespace standin
