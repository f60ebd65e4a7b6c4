// Starts the stand-in service for a test (or a benchmark) and ends it again:
// the program runs on 127.0.0.1 at a port of its choosing with the test
// control endpoint on, BRELO_SERVICE_ADDRESS sends the client's connections
// to it, and the destructor ends the program by its process handle and
// restores the variable. Control requests go straight to the port.
#pragma once

#include <json/json.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin::testing {

struct RecordedRequest {
  std::string method;
  std::string host;
  std::string path;
  std::string target;  // path and query as they arrived, still encoded
  std::map<std::string, std::string> params;  // decoded; the first of repeated keys
  std::map<std::string, std::string> headers;  // as they arrived; the first of repeated names
  std::string body;
  std::string contentType;

  // A header's value by its name in any case; empty when it was not sent.
  std::string Header(std::string_view name) const;
};

class StandinServiceProcess {
 public:
  struct Options {
    // Empty: a new private folder, removed at the end.
    std::string dataFolder;
    bool testControl = true;
    bool pointClientAtIt = true;
  };

  StandinServiceProcess();
  explicit StandinServiceProcess(Options options);
  ~StandinServiceProcess();
  StandinServiceProcess(const StandinServiceProcess&) = delete;
  StandinServiceProcess& operator=(const StandinServiceProcess&) = delete;

  // Started and told its port; otherwise error() says why.
  bool IsRunning() const { return port_ > 0; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  std::string address() const;  // "127.0.0.1:<port>"
  const std::string& dataFolder() const { return dataFolder_; }
  pid_t pid() const;

  // The next request for the path gets this answer instead of the service's.
  bool QueueCannedAnswer(std::string_view path, int status, std::string_view body,
                         std::string_view contentType = "application/json;charset=UTF-8");
  bool ExpireTokens(std::string_view account);
  bool SetPassword(std::string_view account, std::string_view password);
  std::vector<RecordedRequest> RequestsTo(std::string_view path);
  bool ForgetRequests();
  // Holds the next request for the path at the service until Release (see
  // test_control.h); a second call holds one more.
  bool HoldNext(std::string_view path);
  // How many requests for the path the service holds now; -1 when it did
  // not answer.
  int HeldCount(std::string_view path);
  // Waits until at least count requests for the path are held; false when
  // they were not within the limit.
  bool WaitUntilHeld(std::string_view path, int count = 1,
                     std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Lets the held requests for the path go on and drops unused holds.
  bool Release(std::string_view path);
  // Answers every later request whose path begins with the prefix after
  // the delay (test_control.h's delay); a zero delay ends it.
  bool DelayRequests(std::string_view prefix, std::chrono::milliseconds delay);
  // Queues a delay for the next `count` requests for the path, or for every
  // later one until ClearPathDelays when count is kUntilCleared (test_control.h's
  // per-path delay); delays queued one after another are taken in turn.
  static constexpr int kUntilCleared = -1;
  bool DelayPath(std::string_view path, std::chrono::milliseconds delay, int count = kUntilCleared);
  // Drops the path's queued delays and lets its waiting requests be answered.
  bool ClearPathDelays(std::string_view path);
  struct PathDelayState {
    int waiting = 0;  // requests of the path waiting out a delay now
    int left = 0;     // delays not yet taken; kUntilCleared when one never ends
  };
  // Nothing when the service did not answer.
  std::optional<PathDelayState> PathDelayStateOf(std::string_view path);
  // Waits until at least count requests for the path wait out a delay.
  bool WaitUntilDelayed(std::string_view path, int count = 1,
                        std::chrono::milliseconds limit = std::chrono::seconds(30));
  // The newest unused SMS code sent to the phone for the template (1 binding,
  // 2 registration, 3 password reset); empty when there is none.
  std::string LatestSmsCode(std::string_view mobile, int templateId);

  // What the answer card of a unit-test hand-in holds (test_control.h's
  // card-truth); a null value for an unknown hand-in.
  Json::Value CardTruth(std::string_view doWorkId);
  // Spoils the hand-in's answer card (test_control.h's defective-card:
  // "no-number", "non-member", "unreadable-b", or "none" to mend it);
  // studentId 0 leaves the non-member to the service. False when refused.
  bool MakeCardDefective(std::string_view doWorkId, std::string_view defect, long long studentId = 0);

  // Signs the account in at the token endpoint with the brand's client (the
  // brand configuration loaded first) and gives the web client's
  // authentication query for it; empty when the grant failed.
  std::string AuthQueryFor(std::string_view account, std::string_view password);

  // Runs "standin-service simulate" on this service's data, so demo students
  // hand in work (count of them, when above 0; else the command's few); the
  // command's exit code, or -1 when it did not run.
  int SimulateHandIns(int count = 0) const;

  // Runs "standin-service release --data <this data folder>" with the
  // arguments (--from, --version, ...; see update_release.h), which the
  // running service serves from its next request. The command's exit code
  // (-1 when it did not run); what it printed goes to *output when given.
  int PublishRelease(const std::vector<std::string>& args, std::string* output = nullptr) const;
  // Sets how the update host sends a file of the release (test_control.h's
  // update-fault: "no-length", "full-to-range", "reset", "cut-once", "none").
  bool SetUpdateFault(std::string_view name, std::string_view kind);

  // Ends the program now; the destructor does it otherwise.
  void Stop();

 private:
  bool Start(const Options& options);
  bool ReadPortLine(int fd);
  std::optional<std::string> Control(std::string_view method, std::string_view command,
                                     const std::vector<std::pair<std::string, std::string>>& params,
                                     std::string_view body = {});

  struct Child;
  std::unique_ptr<Child> child_;
  std::string dataFolder_;
  bool ownsDataFolder_ = false;
  int port_ = -1;
  std::string error_;
  std::optional<std::string> previousAddress_;
  bool pointedClient_ = false;
};

}  // namespace standin::testing
