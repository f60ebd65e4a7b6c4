// What a results page commits of the correcting program's answers when
// answer files cannot be written, whatever stops the write: the student's
// folder gone; a folder the writing process may not write (a child under
// another uid, as root writes anywhere); the file-size limit reached (a
// child that ignores SIGXFSZ, so that the write fails instead of killing
// it). The teacher is told exactly the students not written, their
// submissions keep the marks and the changed flag, the work database holds
// what was saved, and a later commit, the cause gone, writes the files.
// An answer for the item the program was opened on, once the page shows
// another, is written to that item's collected submissions at once.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Before the openers, whose header leaves POINT to its includer.
#include "platform/toolkit/ui.h"
#include "check/check_page_openers.h"
#include "check/correct_program_handoff.h"
#include "service/work_info_record.h"
#include "shell/project_module_controller.h"
#include "store/work_records_db.h"
#include "testing/test_env.h"
#include "ui/message_box.h"
#include "userdata/user_obj.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kTeacher = 20480;
constexpr uid_t kOtherUid = 65534;
// The work database stays below it; the blocked students' answer files,
// which carry a long answer, do not.
constexpr rlim_t kSizeLimit = rlim_t{1} << 18;

struct Student {
  const char* name;
  std::int32_t userId;
  std::int32_t moduleId;
  bool blocked;  // its write is the one the case stops
};
const Student kStudents[] = {{"甲", 1, kModuleListenSpeak, false},
                             {"乙", 2, kModuleOnlineAnswer, true},
                             {"丙", 3, kModuleListenSpeak, true}};

enum class Cause { kFolderRemoved, kOtherUid, kSizeLimit };

struct Outcome {
  std::vector<std::string> messages;
  std::vector<DoWorkRecord> records;
};

// ---- the child's report through a pipe: length-prefixed texts -----------------------

void Send(int fd, const std::string& text) {
  const std::string bytes = std::to_string(text.size()) + "\n" + text;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) _exit(12);
    done += static_cast<std::size_t>(n);
  }
}

std::vector<std::string> ReadAll(int fd) {
  std::string all;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
  std::vector<std::string> texts;
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t newline = all.find('\n', at);
    if (newline == std::string::npos) break;
    const std::size_t size = std::stoul(all.substr(at, newline - at));
    texts.push_back(all.substr(newline + 1, size));
    at = newline + 1 + size;
  }
  return texts;
}

// Under the work root, as collected packages are: the records' paths are
// stored without it and read back with it.
std::string AnswersFolder(Cause cause) {
  const std::string folder = GetWorkRoot() + "/answers-" + std::to_string(static_cast<int>(cause));
  fs::create_directories(folder);
  return folder;
}

// Every folder from this one up to the test's root may be passed through.
void OpenUpTo(fs::path folder) {
  const fs::path root = testenv::Root();
  for (; !folder.empty() && folder != root.parent_path(); folder = folder.parent_path())
    chmod(folder.c_str(), 0755);
}

class UnsavedCorrections : public ::testing::Test {
 protected:
  void SetUp() override {
    // The databases and answer folders lie in this case's data home, not in
    // that of the case that first asked for the work root.
    ForgetWorkRootForTesting();
    CProjectModuleController::GetInstance()->projectname = "BreloTest";
    GetUserObj().WorkDetails().ClearDetails();
    GetCheckPageOpeners().messageBox = [this](HWND, const std::string&, const std::string& text, UINT flags, UINT) {
      messages_.push_back(text);
      EXPECT_EQ(flags & MB_FLAG_CANCEL, 0u) << "told, not asked";
      return 1u;
    };
  }
  void TearDown() override {
    ResetCheckPageOpeners();
    GetUserObj().WorkDetails().ClearDetails();
    CloseWorkRecordsDb();
  }

  // Each student's submission as collected, then marked by the correcting
  // program: item q7 scored 3.5, not yet written.
  std::vector<DoWorkRecord> Marked(const std::string& folder) {
    std::vector<DoWorkRecord> records;
    for (const Student& student : kStudents) {
      DoWorkRecord record;
      record.nUserId = student.userId;
      record.strUserName = student.name;
      record.nModuleId = student.moduleId;
      record.eWorkType = kWorkTypeMyJob;
      record.strDoWorkId = "dw-" + std::to_string(student.userId);
      record.strWorkId = "w-unsaved";
      record.strVersionId = "v1";
      const std::string answers = folder + "/" + student.name + "/answer.json";
      fs::create_directories(fs::path(answers).parent_path());
      auto prepare = [&](auto& content) {
        content.strUserAnswersJsonFile = answers;
        auto& item = content.scores.mapContentItem["q1"];
        item.strVersionID = "q1";
        item.nScore = 1.5f;
        if (student.blocked) item.vtAnswersItem.push_back({std::string(2 * kSizeLimit, 'a'), 1});
        content.scores.fActualScore = 1.5f;
      };
      if (student.moduleId == kModuleListenSpeak)
        prepare(record.AnswersContentOfTingShuoMoKao);
      else
        prepare(record.AnswersContentOfOnlineAnswer);
      records.push_back(record);
    }
    GetUserObj().MergeWorkDetails("w-unsaved", records);
    for (DoWorkRecord& record : records)
      EXPECT_TRUE(::ApplyAnswerRecord(records, std::to_string(record.nUserId) + "&1&3.5&&&q7&" +
                                                   std::to_string(record.nModuleId) + "&" + record.strDoWorkId));
    return records;
  }

  // The commit, in this process or in a child under the cause.
  Outcome Commit(Cause cause, std::vector<DoWorkRecord> records) {
    messages_.clear();
    if (cause == Cause::kFolderRemoved) {
      CommitCorrections(records, nullptr);
      return {messages_, records};
    }
    // The database is the child's to open: a connection does not cross a fork.
    CloseWorkRecordsDb();
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      if (cause == Cause::kSizeLimit) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kSizeLimit, kSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
      } else if (setgroups(0, nullptr) != 0 || setgid(kOtherUid) != 0 || setuid(kOtherUid) != 0) {
        _exit(10);
      }
      if (!OpenWorkRecordsDb(teacher_)) _exit(11);
      CommitCorrections(records, nullptr);
      Send(pipeEnds[1], std::to_string(messages_.size()));
      for (const std::string& message : messages_) Send(pipeEnds[1], message);
      for (const DoWorkRecord& record : records) Send(pipeEnds[1], record.ToJson());
      _exit(0);
    }
    close(pipeEnds[1]);
    const std::vector<std::string> texts = ReadAll(pipeEnds[0]);
    close(pipeEnds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "10: no limit or uid, 11: no database";
    EXPECT_TRUE(OpenWorkRecordsDb(teacher_));
    Outcome outcome;
    if (texts.empty()) return outcome;
    const std::size_t count = std::stoul(texts[0]);
    for (std::size_t i = 1; i < texts.size(); ++i) {
      if (i <= count) {
        outcome.messages.push_back(texts[i]);
        continue;
      }
      DoWorkRecord record;
      EXPECT_TRUE(record.FromJson(texts[i], teacher_));
      outcome.records.push_back(record);
    }
    return outcome;
  }

  // Sets up what stops the blocked students' writes in this case.
  void Block(Cause cause, const std::string& folder) {
    for (const Student& student : kStudents) {
      const std::string own = folder + "/" + student.name;
      if (cause == Cause::kFolderRemoved && student.blocked) fs::remove_all(own);
      if (cause == Cause::kOtherUid && !student.blocked) {
        ASSERT_EQ(chown(own.c_str(), kOtherUid, kOtherUid), 0);
      }
    }
    if (cause != Cause::kOtherUid) return;
    // The child writes the database and the unblocked folder only.
    const fs::path database = GetWorkRecordsDbPath(teacher_);
    for (const fs::path& path : {database, database.parent_path()})
      ASSERT_EQ(chown(path.c_str(), kOtherUid, kOtherUid), 0) << path;
    OpenUpTo(database.parent_path().parent_path());
    OpenUpTo(folder);
  }

  std::int32_t teacher_ = kTeacher;
  std::vector<std::string> messages_;
};

template <typename Visit>
auto WithContent(const DoWorkRecord& record, Visit visit) {
  return record.nModuleId == kModuleListenSpeak ? visit(record.AnswersContentOfTingShuoMoKao)
                                                : visit(record.AnswersContentOfOnlineAnswer);
}

// The score of the item the correcting program marked; -1 without it.
float MarkOf(const DoWorkRecord& record) {
  return WithContent(record, [](const auto& content) {
    const auto found = content.scores.mapContentItem.find("q7");
    return found == content.scores.mapContentItem.end() ? -1.0f : found->second.nScore;
  });
}

std::string AnswerFile(const DoWorkRecord& record) {
  return WithContent(record, [](const auto& content) { return content.strUserAnswersJsonFile; });
}

TEST_F(UnsavedCorrections, TheTeacherIsToldWhoWasNotWrittenAndALaterCommitWritesThem) {
  struct Case {
    const char* what;
    Cause cause;
    bool blockedSaved;  // the database took the blocked students' records
  } cases[] = {
      {"the student's folder removed", Cause::kFolderRemoved, true},
      {"a folder the child under another uid cannot write", Cause::kOtherUid, true},
      {"the file-size limit of a child that ignores SIGXFSZ", Cause::kSizeLimit, false},
  };
  bool skippedUid = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cause == Cause::kOtherUid && geteuid() != 0) {
      skippedUid = true;  // as anyone else, no other uid can be taken
      continue;
    }
    // A database of the case's own, so that the limit meets none of the others' records.
    teacher_ = kTeacher + static_cast<std::int32_t>(c.cause);
    ASSERT_TRUE(OpenWorkRecordsDb(teacher_));
    const std::string folder = AnswersFolder(c.cause);
    const std::vector<DoWorkRecord> marked = Marked(folder);
    Block(c.cause, folder);
    ASSERT_FALSE(HasFatalFailure());

    const Outcome outcome = Commit(c.cause, marked);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{"以下学生的批改结果未能保存，请检查磁盘后重试：乙、丙"});
    ASSERT_EQ(outcome.records.size(), marked.size());
    for (std::size_t i = 0; i < marked.size(); ++i) {
      const DoWorkRecord& record = outcome.records[i];
      SCOPED_TRACE(record.strUserName);
      const bool blocked = kStudents[i].blocked;
      EXPECT_EQ(record.bCorrectResultHasModify, blocked ? 1 : 0);
      EXPECT_FLOAT_EQ(MarkOf(record), 3.5f) << "the mark is kept";
      const std::string file = testenv::ReadFile(AnswerFile(record));
      EXPECT_EQ(file.find("q7") != std::string::npos, !blocked) << "written, or no file at all";
      if (blocked && c.cause != Cause::kFolderRemoved) {
        EXPECT_EQ(testenv::FolderEntries(fs::path(AnswerFile(record)).parent_path().string()),
                  std::vector<std::string>{})
            << "no partial file";
      }
      DoWorkRecord saved;
      const std::string savedText = LoadMyFixUpJobCorrectResult(record.strDoWorkId);
      if (blocked && !c.blockedSaved) {
        EXPECT_EQ(savedText, "") << "the database refused it too";
        continue;
      }
      ASSERT_TRUE(saved.FromJson(savedText, teacher_));
      EXPECT_FLOAT_EQ(MarkOf(saved), 3.5f);
      EXPECT_EQ(saved.bCorrectResultHasModify, blocked ? 1 : 0) << "saved with the flag, for a later try";
    }

    // The cause gone, the next commit writes what was kept and tells nothing.
    if (c.cause == Cause::kFolderRemoved)
      for (const DoWorkRecord& record : outcome.records) fs::create_directories(fs::path(AnswerFile(record)).parent_path());
    std::vector<DoWorkRecord> again = outcome.records;
    messages_.clear();
    CommitCorrections(again, nullptr);
    EXPECT_TRUE(messages_.empty());
    for (const DoWorkRecord& record : again) {
      SCOPED_TRACE(record.strUserName);
      EXPECT_EQ(record.bCorrectResultHasModify, 0);
      EXPECT_NE(testenv::ReadFile(AnswerFile(record)).find("\"versionId\":\"q7\""), std::string::npos);
      DoWorkRecord saved;
      ASSERT_TRUE(saved.FromJson(LoadMyFixUpJobCorrectResult(record.strDoWorkId), teacher_));
      EXPECT_EQ(saved.bCorrectResultHasModify, 0);
      EXPECT_FLOAT_EQ(MarkOf(saved), 3.5f);
    }
    CloseWorkRecordsDb();
  }
  if (skippedUid) GTEST_SKIP() << "the other-uid case needs root; the others ran";
}

TEST_F(UnsavedCorrections, FlushNamesOnlyTheStudentsNotWrittenAndNothingElseIsTold) {
  ASSERT_TRUE(OpenWorkRecordsDb(teacher_));
  const std::string folder = testenv::MakeTempDir("answers");
  std::vector<DoWorkRecord> records = Marked(folder);
  // A student without a name is told by number; one not changed is no failure.
  records[1].strUserName.clear();
  records[2].bCorrectResultHasModify = 0;
  for (const Student& student : kStudents) fs::remove_all(folder + "/" + student.name);
  EXPECT_EQ(FlushCorrections(records), (std::vector<std::string>{"甲", "2"}));
  EXPECT_EQ(UnsavedCorrectionsText({"甲", "2"}), "以下学生的批改结果未能保存，请检查磁盘后重试：甲、2");
  EXPECT_EQ(UnsavedCorrectionsText({}), "");
  EXPECT_TRUE(messages_.empty()) << "the flush itself shows nothing";
  // Every file written: no message box.
  for (const Student& student : kStudents) fs::create_directories(folder + "/" + student.name);
  CommitCorrections(records, nullptr);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(FlushCorrections(records), std::vector<std::string>{}) << "nothing left to write";
}

// Where an answer goes on a page that shows one item while the correcting
// program was opened on (handed) another: the shown submissions first, the
// handed item's collected ones (written at once) only when they are not the
// shown ones.
TEST_F(UnsavedCorrections, AnAnswerForTheHandedItemNotShownIsWrittenToItsCollectedSubmissions) {
  ASSERT_TRUE(OpenWorkRecordsDb(teacher_));
  const std::string folder = testenv::MakeTempDir("answers");
  Marked(folder);
  // As collected: the marks Marked applied are in its copies only.
  std::vector<DoWorkRecord> collected;
  GetUserObj().GetWorkDetails("w-unsaved", "v1", collected);
  ASSERT_FALSE(collected.empty());
  WorkInfo4 handed;
  handed.workId = "w-unsaved";
  handed.versionId = "v1";
  WorkInfo4 other = handed;
  other.versionId = "v2";
  const DoWorkRecord& student = collected[0];
  auto answer = [&](const std::string& mark, const std::string& id) {
    return std::to_string(student.nUserId) + "&1&2.5&&&" + mark + "&15&" + id;
  };
  struct Case {
    const char* what;
    bool shownIsHanded;     // the page shows the handed item's submissions
    bool handedKnown;       // the page opened the program
    std::string doWorkId;   // the answer's
    bool applied;
    bool written;           // in the collected details and the answer file at once
  } cases[] = {
      {"the shown item's: its copy only", true, true, student.strDoWorkId, true, false},
      {"the handed item's, another shown", false, true, student.strDoWorkId, true, true},
      {"nothing handed", false, false, student.strDoWorkId, false, false},
      {"no submission of either", false, true, student.strDoWorkId + "x", false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string mark = "handed-mark-" + std::to_string(n++);
    std::vector<DoWorkRecord> shown = c.shownIsHanded ? collected : std::vector<DoWorkRecord>{};
    const WorkInfo4 opened = c.handedKnown ? handed : WorkInfo4{};
    EXPECT_EQ(ApplyPageAnswer(shown, c.shownIsHanded ? handed : other, opened, answer(mark, c.doWorkId), nullptr),
              c.applied);
    std::vector<DoWorkRecord> details;
    GetUserObj().GetWorkDetails(handed.workId, handed.versionId, details);
    ASSERT_EQ(details.size(), collected.size());
    ASSERT_EQ(details[0].strDoWorkId, student.strDoWorkId);
    EXPECT_EQ(details[0].AnswersContentOfTingShuoMoKao.scores.mapContentItem.count(mark), c.written ? 1u : 0u);
    EXPECT_EQ(details[0].bCorrectResultHasModify, 0);
    EXPECT_EQ(testenv::ReadFile(AnswerFile(student)).find(mark) != std::string::npos, c.written);
    if (c.shownIsHanded) {
      EXPECT_EQ(shown[0].AnswersContentOfTingShuoMoKao.scores.mapContentItem.count(mark), 1u);
      EXPECT_EQ(shown[0].bCorrectResultHasModify, 1) << "until the page commits it";
    }
  }
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
