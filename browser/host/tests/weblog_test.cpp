// The web-log keeper across real processes: host-role probes
// (tasklane_weblog_probe) and the log uploader's stand-in (logcourier),
// watched through the named objects they hold.
#include "browser/host/weblog_keeper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "browser/components/tests/held_peer.h"
#include "platform/win/named_event.h"
#include "platform/win/named_mutex.h"
#include "testing/test_env.h"

namespace {

using heldpeer::HeldPeer;

// Spelled out here, so a slip in the keeper's own constants shows.
const std::string kId = "cefbrowser_{E1DE35C3-545E-4c39-8ED4-604CEC98B008}";
// Each name is kId behind a role prefix: the log mutex and event, the hosts' business keeper and
// the uploader's keeper, whose existence, ownership and signal state the tests read from outside.
const std::string kLogMutex = "weblog_mutex_" + kId;
const std::string kLogEvent = "weblog_event_" + kId;
const std::string kBusinessKeeper = "weblog_mutex_business_keeper_" + kId;
const std::string kUploadKeeper = "weblog_mutex_pusher_keeper_" + kId;

// The probe sits beside this test's executable; a copy of it under another file name plays that
// name's role, as the renaming test uses.
std::string ProbePath() { return testenv::ExecutableDir() + "/tasklane_weblog_probe"; }
std::string LogcourierPath() { return testenv::ExecutableDir() + "/../../standins/logcourier/logcourier"; }

// "ready a=1 b=0" -> {ready: "", a: "1", b: "0"}
std::map<std::string, std::string> Fields(const std::string& line) {
  // A word without '=' maps to an empty value, so count("ready") shows the probe started; a value
  // is split at the first '=' ("a=b=c" gives a: "b=c"); a repeated key keeps its last value.
  std::map<std::string, std::string> fields;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    std::size_t equals = word.find('=');
    if (equals == std::string::npos) {
      fields[word] = "";
    } else {
      fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
  }
  return fields;
}

// Whether some process keeps the event open; opens and closes a handle.
bool EventExists(const std::string& name) { return win::NamedEvent::Open(name).IsValid(); }

// False both when stat fails, as for a missing path, and when the path is not a directory.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(WebLogKeeper, TwoHostsShareTheBusinessKeeperUntilBothHaveEnded) {
  // Must hold before the first probe starts, so no keeper is left over from an earlier test or
  // process.
  EXPECT_FALSE(win::NamedMutex::Exists(kBusinessKeeper));

  HeldPeer first({ProbePath()});
  ASSERT_TRUE(first.Process().IsValid()) << first.Process().Error();
  // A key missing from the line reads back as "" through operator[], so the equality checks below
  // fail instead of passing by default.
  auto said = Fields(first.ReadLine());
  ASSERT_TRUE(said.count("ready")) << "the first probe did not start";
  EXPECT_EQ(said["uploader"], "0");
  EXPECT_EQ(said["business"], "1");
  EXPECT_EQ(said["logmutex"], "1");
  EXPECT_EQ(said["event"], "1");
  EXPECT_EQ(said["upload"], "0");

  HeldPeer second({ProbePath()});
  ASSERT_TRUE(Fields(second.ReadLine()).count("ready")) << "the second probe did not start";
  EXPECT_TRUE(win::NamedMutex::Exists(kBusinessKeeper));
  EXPECT_FALSE(win::NamedMutex::Exists(kUploadKeeper)) << "a host touched the uploader's keeper";

  // The hosts own neither mutex and never signal the event, which is
  // auto-reset.
  for (const std::string& name : {kBusinessKeeper, kLogMutex}) {
    win::NamedMutex probe = win::NamedMutex::Open(name);
    ASSERT_TRUE(probe.IsValid()) << name;
    // Lock(0) succeeding from this process proves no host owns the mutex; Unlock gives it back, so
    // later existence checks depend only on the probes' handles.
    EXPECT_EQ(probe.Lock(0), static_cast<DWORD>(WAIT_OBJECT_0)) << "a host owns " << name;
    probe.Unlock();
  }
  {
    win::NamedEvent event = win::NamedEvent::Open(kLogEvent);
    ASSERT_TRUE(event.IsValid());
    EXPECT_FALSE(event.IsManualReset());
    // A timeout means the event is not signalled; because it is auto-reset, a successful wait here
    // would also have cleared the signal.
    EXPECT_EQ(event.Wait(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "signalled by a host";
  }

  // The probe ends with 0 once its standard input closes; the named objects must live on through
  // the second probe's handles.
  EXPECT_EQ(first.StopAndWait(), 0);
  EXPECT_TRUE(win::NamedMutex::Exists(kBusinessKeeper)) << "gone while the second host lives";
  EXPECT_TRUE(win::NamedMutex::Exists(kLogMutex));
  EXPECT_TRUE(EventExists(kLogEvent));

  // A host that dies without cleaning up leaves nothing behind either.
  ASSERT_TRUE(second.Process().Terminate(9));
  ASSERT_EQ(second.Process().Wait(), static_cast<DWORD>(WAIT_OBJECT_0));
  // Existence follows open handles: with both probes gone, killed or not, none of the three
  // objects can still be opened.
  EXPECT_FALSE(win::NamedMutex::Exists(kBusinessKeeper));
  EXPECT_FALSE(win::NamedMutex::Exists(kLogMutex));
  EXPECT_FALSE(EventExists(kLogEvent));
}

TEST(WebLogKeeper, TheUploaderOwnsTheUploadKeeperAndASecondOneDoesNot) {
  HeldPeer first({LogcourierPath()});
  ASSERT_TRUE(first.Process().IsValid()) << first.Process().Error();
  EXPECT_EQ(first.ReadLine(), "logcourier ready: upload keeper owned");
  EXPECT_FALSE(win::NamedMutex::Exists(kBusinessKeeper)) << "the uploader made the hosts' keeper";
  // The uploader opens the shared log mutex but not the hosts' business keeper.
  EXPECT_TRUE(win::NamedMutex::Exists(kLogMutex));
  {
    win::NamedMutex probe = win::NamedMutex::Open(kUploadKeeper);
    ASSERT_TRUE(probe.IsValid());
    // Lock(0) times out because the first logcourier owns the upload keeper.
    EXPECT_EQ(probe.Lock(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the uploader does not own its keeper";
  }

  HeldPeer second({LogcourierPath()});
  EXPECT_EQ(second.ReadLine(), "logcourier ready: upload keeper busy");

  // SIGTERM stops it as well as closing its input; it releases on the way out.
  ASSERT_EQ(kill(first.Process().Pid(), SIGTERM), 0);
  ASSERT_EQ(first.Process().Wait(), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(first.Process().ExitCode(), 0);
  // The second logcourier holds a handle without owning it, so the mutex outlives the first
  // uploader's exit.
  EXPECT_TRUE(win::NamedMutex::Exists(kUploadKeeper)) << "the second uploader still holds a handle";

  HeldPeer third({LogcourierPath()});
  // With the first one gone, the keeper is free, so the third logcourier takes ownership.
  EXPECT_EQ(third.ReadLine(), "logcourier ready: upload keeper owned");
  EXPECT_EQ(third.StopAndWait(), 0);
  EXPECT_EQ(second.StopAndWait(), 0);
  EXPECT_FALSE(win::NamedMutex::Exists(kUploadKeeper));
  EXPECT_FALSE(win::NamedMutex::Exists(kLogMutex));
}

TEST(WebLogKeeper, TheUploadersRoleGoesByTheProgramsNameInAnyCase) {
  const std::string folder = testenv::MakeTempDir("renamed");
  // Copies of the probe under an uploader-like name and a host name; owner_exec is added so that
  // each copy can be started.
  for (const char* name : {"LogCourier", "tasklane"}) {
    const std::string copy = folder + "/" + name;
    std::filesystem::copy_file(ProbePath(), copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  }

  // The mixed-case name is enough for the probe to take the uploader's role: it owns the upload
  // keeper and makes no business keeper.
  HeldPeer uploader({folder + "/LogCourier"});
  auto said = Fields(uploader.ReadLine());
  EXPECT_EQ(said["uploader"], "1");
  EXPECT_EQ(said["upload"], "1");
  EXPECT_EQ(said["business"], "0");
  HeldPeer host({folder + "/tasklane"});
  said = Fields(host.ReadLine());
  EXPECT_EQ(said["uploader"], "0");
  EXPECT_EQ(said["upload"], "0");
  EXPECT_EQ(said["business"], "1");
}

TEST(WebLogKeeper, AMissingLogFolderIsMadeWithItsParents) {
  // Three levels under Root that do not exist yet, so the keeper must make every parent of its log
  // folder.
  const std::string dataHome = testenv::Root() + "/not/yet/data";
  ASSERT_FALSE(IsFolder(testenv::Root() + "/not"));
  HeldPeer host({ProbePath()}, {{"XDG_DATA_HOME", dataHome}});
  EXPECT_EQ(Fields(host.ReadLine())["folder"], "1");
  EXPECT_TRUE(IsFolder(dataHome + "/dorvik/log/VedeZezeDazEvarove"));
  EXPECT_EQ(host.StopAndWait(), 0);
  EXPECT_TRUE(IsFolder(dataHome + "/dorvik/log/VedeZezeDazEvarove")) << "the folder is kept for the uploader";
}

TEST(WebLogKeeper, KeeperMutexesAreMadeOnlyWhenAskedAndOwnedOnlyWhenFree) {
  const std::string name = "weblog_test_keeper";
  {
    // An empty name yields neither a handle nor ownership, whatever the flags ask for.
    auto none = WebLogKeeper::AcquireKeeperMutex("", true, true);
    EXPECT_FALSE(none.handle.IsValid());
    EXPECT_FALSE(none.owned);
  }
  {
    // Without create, a name that does not exist is neither opened nor made.
    auto notMade = WebLogKeeper::AcquireKeeperMutex(name, false, true);
    EXPECT_FALSE(notMade.handle.IsValid());
    EXPECT_FALSE(win::NamedMutex::Exists(name));
  }
  {
    // Made but not owned, because ownership was not asked for.
    auto held = WebLogKeeper::AcquireKeeperMutex(name, true, false);
    ASSERT_TRUE(held.handle.IsValid());
    EXPECT_FALSE(held.owned);
    // It exists now, yet without create it is still not opened.
    EXPECT_FALSE(WebLogKeeper::AcquireKeeperMutex(name, false, true).handle.IsValid());

    // Owned, because the earlier handle never took ownership.
    auto owner = WebLogKeeper::AcquireKeeperMutex(name, true, true);
    ASSERT_TRUE(owner.handle.IsValid());
    EXPECT_TRUE(owner.owned);
    // Ownership goes per handle here: a second handle in the same thread is refused while the
    // owner's handle holds it.
    auto late = WebLogKeeper::AcquireKeeperMutex(name, true, true);
    ASSERT_TRUE(late.handle.IsValid());
    EXPECT_FALSE(late.owned) << "owned while another handle owns it";
  }
  // Leaving the block closes all three handles, after which the name no longer exists.
  EXPECT_FALSE(win::NamedMutex::Exists(name)) << "closing the handles ended the mutex";
}

TEST(WebLogKeeper, OnlyTheUploadersOwnNameInAnyCaseMeansTheUploader) {
  struct Case {
    const char* fileName;
    bool uploader;
  };
  // Only the exact name, in any letter case, counts; an extension, a prefix, a shortened name,
  // other programs' names and the empty string do not.
  const Case cases[] = {
      {"logcourier", true},      {"LogCourier", true},     {"LOGCOURIER", true},
      {"logcourier.exe", false}, {"xlogcourier", false},   {"logcourie", false},
      {"tasklane", false},       {"WebKitWebProcess", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WebLogKeeper::IsUploaderName(c.fileName), c.uploader) << c.fileName;
}

}  // namespace
