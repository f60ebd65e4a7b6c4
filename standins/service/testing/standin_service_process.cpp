// Starting, controlling and ending the stand-in service from a test; see
// standin_service_process.h.
#include "standins/service/testing/standin_service_process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/http/service_address.h"
#include "platform/win/process.h"
#include "service/service_url.h"
#include "shell/brand/deployment.h"
#include "shell/helpers_text.h"
#include "shell/project_module_controller.h"
#include "testing/tree_paths.h"

namespace standin::testing {
namespace {

// The stand-in is up in milliseconds; this only bounds a broken start. A
// sanitizer build on a loaded two-core machine writing its first demo
// database has been seen to need over ten seconds.
constexpr int kStartLimitMs = 60000;
// The service is bound to this address with --bind, and every control and token request connects
// to it, so the two always agree.
constexpr char kLoopback[] = "127.0.0.1";

// Uses TMPDIR when it is set and non-empty, else /tmp. mkdtemp replaces the XXXXXX in place inside
// pattern's buffer, so on success pattern is the path it created. On failure the result is empty,
// which Start reports as an error.
std::string MakePrivateFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/standin-service-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Builds "?k1=v1&k2=v2" from the pairs in order; for example {{"path","/x"},{"clear","1"}} becomes
// "?path=" plus the encoded "/x", then "&clear=1". Only values are encoded, so keys must already
// be query-safe. No pairs give an empty string.
std::string QueryText(const std::vector<std::pair<std::string, std::string>>& params) {
  std::string query;
  for (const auto& [key, value] : params) {
    query += query.empty() ? "?" : "&";
    query += key + "=" + UrlEncodeQueryValue(value);
  }
  return query;
}

// Copies one entry of the service's "requests" answer. With jsoncpp, a missing member reads as
// null, which gives an empty string or no params or headers rather than failing.
RecordedRequest ToRecordedRequest(const Json::Value& entry) {
  RecordedRequest request;
  request.method = entry["method"].asString();
  request.host = entry["host"].asString();
  request.path = entry["path"].asString();
  request.target = entry["target"].asString();
  request.body = entry["body"].asString();
  request.contentType = entry["contentType"].asString();
  const Json::Value& params = entry["params"];
  // For params and headers, each member's value is read with asString.
  for (const std::string& key : params.getMemberNames()) request.params[key] = params[key].asString();
  const Json::Value& headers = entry["headers"];
  for (const std::string& name : headers.getMemberNames()) request.headers[name] = headers[name].asString();
  return request;
}

// Compares byte by byte after tolower, so "Content-Type" matches "content-type". The unsigned char
// cast keeps bytes above 127 from reaching tolower as negative values.
bool SameNameAnyCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Walks the whole map because its keys are ordered case-sensitively, so a lookup by exact key
// would miss names that differ in case. The first match in map order wins.
std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameNameAnyCase(key, name)) return value;
  }
  return {};
}

// Keeps win::Process out of the header, which only forward-declares Child.
struct StandinServiceProcess::Child {
  win::Process process;
};

StandinServiceProcess::StandinServiceProcess() : StandinServiceProcess(Options{}) {}

// On a failed start, Stop leaves port_ at -1, so IsRunning is false and error() holds the reason.
// The client variable is then left untouched, and pointedClient_ stays false.
StandinServiceProcess::StandinServiceProcess(Options options) {
  if (!Start(options)) {
    Stop();
    return;
  }
  if (options.pointClientAtIt) {
    // The earlier value is saved before it is overwritten so the destructor can put it back.
    // Absence is recorded as an empty optional, so the destructor unsets the variable instead of
    // setting it to "".
    if (const char* previous = std::getenv(http::kServiceAddressVariable)) previousAddress_ = previous;
    setenv(http::kServiceAddressVariable, address().c_str(), 1);
    pointedClient_ = true;
  }
}

StandinServiceProcess::~StandinServiceProcess() {
  // The program is ended first, so the data folder is removed only once nothing uses it anymore.
  Stop();
  if (pointedClient_) {
    if (previousAddress_) {
      setenv(http::kServiceAddressVariable, previousAddress_->c_str(), 1);
    } else {
      unsetenv(http::kServiceAddressVariable);
    }
  }
  if (ownsDataFolder_) {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dataFolder_, ignored);
  }
}

std::string StandinServiceProcess::address() const { return std::string(kLoopback) + ":" + std::to_string(port_); }

// -1 when no child exists, which is the case before a start or after Stop.
pid_t StandinServiceProcess::pid() const { return child_ ? child_->process.Pid() : -1; }

bool StandinServiceProcess::Start(const Options& options) {
  dataFolder_ = options.dataFolder;
  if (dataFolder_.empty()) {
    dataFolder_ = MakePrivateFolder();
    // Only a folder made here is removed by the destructor; a caller's folder is kept.
    ownsDataFolder_ = !dataFolder_.empty();
    if (!ownsDataFolder_) {
      error_ = "cannot make a data folder";
      return false;
    }
  }
  int pipeFds[2];
  // The child writes its port line into this pipe. O_CLOEXEC keeps both ends from being inherited
  // by programs started later through exec.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // "--port 0" lets the program pick a free port, which it reports on its standard output;
  // ReadPortLine reads it from there.
  std::vector<std::string> argv{testenv::BuildPath(BRELO_STANDIN_SERVICE_PROGRAM), "--port", "0", "--bind", kLoopback,
                                "--data", dataFolder_, "--exit-with-parent"};
  if (options.testControl) argv.push_back("--test-control");
  win::StartOptions start;
  start.stdOutput = pipeFds[1];
  child_ = std::make_unique<Child>(Child{win::Process::Start(argv, start)});
  // The parent must close its copy of the write end. Otherwise read would never see end-of-file
  // when the child exits, and ReadPortLine would wait out the full limit instead of reporting that
  // the program ended.
  close(pipeFds[1]);
  bool started = child_->process.IsValid() && ReadPortLine(pipeFds[0]);
  if (!child_->process.IsValid()) error_ = "cannot start " + argv[0] + ": " + std::strerror(child_->process.Error());
  close(pipeFds[0]);
  return started;
}

int StandinServiceProcess::SimulateHandIns(int count) const {
  std::vector<std::string> command{testenv::BuildPath(BRELO_STANDIN_SERVICE_PROGRAM), "simulate", "--data", dataFolder_};
  // With a count of 0 or less, --count is left out and the command uses its own number.
  if (count > 0) {
    command.push_back("--count");
    command.push_back(std::to_string(count));
  }
  win::Process process = win::Process::Start(command);
  // A run that does not finish within kStartLimitMs counts as not run and gives -1, as does a
  // process that never started.
  if (!process.IsValid() || process.Wait(kStartLimitMs) != WAIT_OBJECT_0) return -1;
  return process.ExitCode().value_or(-1);
}

int StandinServiceProcess::PublishRelease(const std::vector<std::string>& args, std::string* output) const {
  std::vector<std::string> command{testenv::BuildPath(BRELO_STANDIN_SERVICE_PROGRAM), "release", "--data",
                                   dataFolder_};
  command.insert(command.end(), args.begin(), args.end());
  int pipeFds[2];
  // The read end is drained to end-of-file before Wait. A child that fills the pipe would
  // otherwise block on its write while the parent blocks in Wait. End-of-file comes once the child
  // exits, because the parent's write end is closed first. If the process did not start, that
  // closing also makes the first read return 0.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  win::StartOptions start;
  start.stdOutput = pipeFds[1];
  win::Process process = win::Process::Start(command, start);
  close(pipeFds[1]);
  std::string printed;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    // EINTR only means a signal interrupted the read, so the loop retries. Any other error ends
    // the read as if at end-of-file.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    printed.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  // The output is handed over even when the exit code turns out to be -1.
  if (output) *output = printed;
  if (!process.IsValid() || process.Wait(kStartLimitMs) != WAIT_OBJECT_0) return -1;
  return process.ExitCode().value_or(-1);
}

bool StandinServiceProcess::SetUpdateFault(std::string_view name, std::string_view kind) {
  // Like the other one-line control calls, this is true only when the service answered 200.
  return Control("POST", "update-fault", {{"name", std::string(name)}, {"kind", std::string(kind)}}).has_value();
}

bool StandinServiceProcess::ReadPortLine(int fd) {
  std::string line;
  // A single deadline covers every poll. Each wait gets only the time still left, so a port line
  // that arrives in many small pieces cannot stretch the total past kStartLimitMs.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    // Both a timeout (0) and a poll error (-1) end the wait with the timeout message.
    if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
      error_ = "the stand-in did not tell its port in time";
      return false;
    }
    char buffer[64];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 means the child closed its standard output, most likely by exiting, before it
    // wrote a full line.
    if (n <= 0) {
      error_ = "the stand-in ended before telling its port (see its messages above)";
      return false;
    }
    line.append(buffer, static_cast<std::size_t>(n));
  }
  // atoi stops at the first non-digit, so "41234\n" gives 41234. Text that does not start with
  // digits gives 0 and fails the check below. Anything read after the newline is ignored.
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) error_ = "the stand-in printed no port: " + line;
  return port_ > 0;
}

void StandinServiceProcess::Stop() {
  if (child_ && child_->process.IsValid()) {
    child_->process.Terminate(0);
    child_->process.Wait();
  }
  child_.reset();
  // Resetting the port makes IsRunning false, so every later control call returns nothing without
  // trying to connect.
  port_ = -1;
}

std::optional<std::string> StandinServiceProcess::Control(
    std::string_view method, std::string_view command, const std::vector<std::pair<std::string, std::string>>& params,
    std::string_view body) {
  // Each call opens its own client on the current port.
  if (!IsRunning()) return std::nullopt;
  httplib::Client client(kLoopback, port_);
  std::string target = "/__control/" + std::string(command) + QueryText(params);
  // Any method other than "GET" is sent as a POST, with the body typed as
  // application/octet-stream.
  httplib::Result result = method == "GET"
                               ? client.Get(target.c_str())
                               : client.Post(target.c_str(), std::string(body), "application/octet-stream");
  // A failed connection and any status other than 200 both give nullopt. An empty 200 body still
  // counts as an answer.
  if (!result || result->status != 200) return std::nullopt;
  return result->body;
}

std::string StandinServiceProcess::AuthQueryFor(std::string_view account, std::string_view password) {
  if (!IsRunning()) return {};
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  // Builds a password grant from the brand's client id and secret plus the account, with every
  // value encoded.
  const std::string grant = "/oauth/token?scope=all&grant_type=password&client_id=" +
                            UrlEncodeQueryValue(brand.clientid) + "&client_secret=" +
                            UrlEncodeQueryValue(brand.clientsecret) + "&username=" + UrlEncodeQueryValue(account) +
                            "&password=" + UrlEncodeQueryValue(password);
  httplib::Client client(kLoopback, port_);
  // The host part of the brand's main API address, which the token endpoint answers on.
  const std::string apiHost = std::string(brand::kMainApiHost).substr(std::string_view("http://").size());
  httplib::Result result = client.Get(grant.c_str(), httplib::Headers{{"Host", apiHost}});
  if (!result || result->status != 200) return {};
  Json::Value answer;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  const std::string& body = result->body;
  // Any of these fails the grant: an unparsable body, a body that is not an object, or a body
  // without a string access_token. A missing openid still passes and reads as an empty string.
  if (!reader->parse(body.data(), body.data() + body.size(), &answer, &errors) || !answer.isObject() ||
      !answer["access_token"].isString()) {
    return {};
  }
  return webapi::BuildAuthQuery(brand.clientid, answer["access_token"].asString(), answer["openid"].asString());
}

bool StandinServiceProcess::QueueCannedAnswer(std::string_view path, int status, std::string_view body,
                                              std::string_view contentType) {
  return Control("POST", "canned",
                 {{"path", std::string(path)}, {"status", std::to_string(status)},
                  {"contentType", std::string(contentType)}},
                 body)
      .has_value();
}

bool StandinServiceProcess::ExpireTokens(std::string_view account) {
  return Control("POST", "expire-tokens", {{"account", std::string(account)}}).has_value();
}

bool StandinServiceProcess::SetPassword(std::string_view account, std::string_view password) {
  return Control("POST", "password", {{"account", std::string(account)}}, password).has_value();
}

bool StandinServiceProcess::ForgetRequests() { return Control("POST", "forget-requests", {}).has_value(); }

bool StandinServiceProcess::DelayRequests(std::string_view prefix, std::chrono::milliseconds delay) {
  return Control("POST", "delay", {{"prefix", std::string(prefix)}, {"ms", std::to_string(delay.count())}})
      .has_value();
}

bool StandinServiceProcess::DelayPath(std::string_view path, std::chrono::milliseconds delay, int count) {
  std::vector<std::pair<std::string, std::string>> params{{"path", std::string(path)},
                                                          {"ms", std::to_string(delay.count())}};
  // With kUntilCleared, count is left out, which per the header means the delay holds until
  // ClearPathDelays.
  if (count != kUntilCleared) params.emplace_back("count", std::to_string(count));
  return Control("POST", "delay", params).has_value();
}

bool StandinServiceProcess::ClearPathDelays(std::string_view path) {
  return Control("POST", "delay", {{"path", std::string(path)}, {"clear", "1"}}).has_value();
}

std::optional<StandinServiceProcess::PathDelayState> StandinServiceProcess::PathDelayStateOf(std::string_view path) {
  std::optional<std::string> answer = Control("GET", "delayed", {{"path", std::string(path)}});
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // Gives nothing when the service did not answer, the body does not parse, or either field is not
  // an int.
  if (!answer || !reader->parse(answer->data(), answer->data() + answer->size(), &root, &errors) ||
      !root["waiting"].isInt() || !root["left"].isInt())
    return std::nullopt;
  return PathDelayState{root["waiting"].asInt(), root["left"].asInt()};
}

// Polls every 5 ms. The condition is checked before the deadline, so a state that is reached right
// at the limit still counts. A failed query ends the wait at once with false instead of retrying
// until the limit. For example, with count 2, true comes from the first poll that reports waiting
// of 2 or more.
bool StandinServiceProcess::WaitUntilDelayed(std::string_view path, int count, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::optional<PathDelayState> state = PathDelayStateOf(path);
    if (state && state->waiting >= count) return true;
    if (!state || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool StandinServiceProcess::HoldNext(std::string_view path) {
  return Control("POST", "hold", {{"path", std::string(path)}}).has_value();
}

int StandinServiceProcess::HeldCount(std::string_view path) {
  std::optional<std::string> answer = Control("GET", "held", {{"path", std::string(path)}});
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!answer || !reader->parse(answer->data(), answer->data() + answer->size(), &root, &errors) ||
      !root["held"].isInt())
    return -1;
  return root["held"].asInt();
}

bool StandinServiceProcess::WaitUntilHeld(std::string_view path, int count, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // -1 also stands for "no answer", so with a count of 0 or less the wait succeeds even when the
    // service is not running.
    const int held = HeldCount(path);
    if (held >= count) return true;
    if (held < 0 || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool StandinServiceProcess::Release(std::string_view path) {
  return Control("POST", "release", {{"path", std::string(path)}}).has_value();
}

std::string StandinServiceProcess::LatestSmsCode(std::string_view mobile, int templateId) {
  std::optional<std::string> answer = Control("GET", "sms-codes", {{"mobile", std::string(mobile)}});
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!answer || !reader->parse(answer->data(), answer->data() + answer->size(), &root, &errors)) return {};
  // Returns the first entry, in the service's list order, that has this templateId and is not
  // used. Entries missing these fields read as template 0 and as unused.
  for (const Json::Value& entry : root["codes"]) {
    if (entry["templateId"].asInt() == templateId && !entry["used"].asBool()) return entry["code"].asString();
  }
  return {};
}

std::vector<RecordedRequest> StandinServiceProcess::RequestsTo(std::string_view path) {
  std::vector<RecordedRequest> requests;
  std::optional<std::string> answer = Control("GET", "requests", {{"path", std::string(path)}});
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // An empty result is the same whether the path got no requests or the service did not answer.
  if (!answer || !reader->parse(answer->data(), answer->data() + answer->size(), &root, &errors)) return requests;
  for (const Json::Value& entry : root["requests"]) requests.push_back(ToRecordedRequest(entry));
  return requests;
}

Json::Value StandinServiceProcess::CardTruth(std::string_view doWorkId) {
  std::optional<std::string> answer = Control("GET", "card-truth", {{"doWorkId", std::string(doWorkId)}});
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // Returns a null value, not an exception, when there is no answer or the body does not parse.
  if (!answer || !reader->parse(answer->data(), answer->data() + answer->size(), &root, &errors)) return {};
  return root;
}

bool StandinServiceProcess::MakeCardDefective(std::string_view doWorkId, std::string_view defect,
                                              long long studentId) {
  std::vector<std::pair<std::string, std::string>> params{{"doWorkId", std::string(doWorkId)},
                                                          {"defect", std::string(defect)}};
  // A studentId of 0 leaves the parameter out, so the service picks the non-member itself.
  if (studentId != 0) params.emplace_back("studentId", std::to_string(studentId));
  return Control("POST", "defective-card", params).has_value();
}

}  // namespace standin::testing
