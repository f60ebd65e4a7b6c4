// The stand-in's test control endpoint; see test_control.h.
#include "standins/service/test_control.h"

#include <charconv>

#include "standins/service/demo_data.h"
#include "standins/service/packages_store.h"
#include "standins/service/standin_call.h"
#include "standins/service/unit_test_cards.h"
#include "standins/service/token_auth.h"

namespace standin {
namespace {

// Every control answer is a one-member object: status 200 puts the message under "result", any
// other status under "error", so 404 with "no such account" gives {"error":"no such account"}.
void AnswerControl(httplib::Response& response, int status, const std::string& message) {
  Json::Value body(Json::objectValue);
  body[status == 200 ? "result" : "error"] = message;
  response.status = status;
  response.set_content(CompactJsonText(body), "application/json");
}

// An absent status means 200; the whole text must parse and lie in 100..599, so "99", "600", "2oo"
// and "200 " all give nothing and AddCanned answers 400.
std::optional<int> StatusParam(const httplib::Request& request) {
  std::string text = request.has_param("status") ? request.get_param_value("status") : "200";
  int status = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
  if (error != std::errc() || end != text.data() + text.size() || status < 100 || status > 599) return std::nullopt;
  return status;
}

// A whole number the parameter holds entirely; nothing when absent or not one.
std::optional<long long> WholeParam(const httplib::Request& request, const char* name) {
  if (!request.has_param(name)) return std::nullopt;
  const std::string text = request.get_param_value(name);
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Json::Value Describe(const httplib::Request& request) {
  Json::Value entry(Json::objectValue);
  entry["method"] = request.method;
  entry["host"] = request.get_header_value("Host");
  entry["path"] = request.path;
  entry["target"] = request.target;
  Json::Value params(Json::objectValue);
  // Params and headers are multimaps, so equal names come in insertion order; the isMember check
  // keeps the first value and drops the later ones.
  for (const auto& [key, value] : request.params) {
    if (!params.isMember(key)) params[key] = value;
  }
  entry["params"] = params;
  Json::Value headers(Json::objectValue);
  for (const auto& [name, value] : request.headers) {
    if (!headers.isMember(name)) headers[name] = value;
  }
  entry["headers"] = headers;
  entry["body"] = request.body;
  entry["contentType"] = request.get_header_value("Content-Type");
  return entry;
}

}  // namespace

void TestControl::Record(const httplib::Request& request) {
  // The request is described before lock_ is taken, so copying its headers and body does not hold
  // up threads waiting on the lock.
  Json::Value entry = Describe(request);
  std::lock_guard hold(lock_);
  recorded_.push_back(std::move(entry));
  // Each call adds exactly one entry, so dropping one from the front keeps the deque at
  // kRecordedLimit at most, oldest gone first.
  if (recorded_.size() > kRecordedLimit) recorded_.pop_front();
}

std::optional<CannedAnswer> TestControl::TakeCanned(const std::string& path) {
  std::lock_guard hold(lock_);
  auto found = canned_.find(path);
  if (found == canned_.end() || found->second.empty()) return std::nullopt;
  // Canned answers for a path are first in, first out and each is given once; an emptied queue
  // stays in the map but answers nothing.
  CannedAnswer answer = std::move(found->second.front());
  found->second.pop_front();
  return answer;
}

void TestControl::WaitIfHeld(const std::string& path) {
  std::unique_lock hold(lock_);
  auto found = holds_.find(path);
  // Holds are taken on arrival, not on release: with two armed, the first two requests each take
  // one and wait, and a third goes straight through. After ReleaseAll nothing waits, even if
  // ArmHold arms again.
  if (shutDown_ || found == holds_.end() || found->second.armed == 0) return;
  Hold& entry = found->second;  // map nodes stay where they are
  --entry.armed;
  ++entry.waiting;
  // The generation is copied so that only a release that bumps it ends the wait; a spurious
  // wake-up or another path's notify_all sees the same number and keeps waiting, and kHoldLimit
  // ends the wait regardless.
  const std::uint64_t generation = entry.generation;
  released_.wait_for(hold, kHoldLimit, [&] { return shutDown_ || entry.generation != generation; });
  --entry.waiting;
}

void TestControl::ReleaseAll() {
  {
    std::lock_guard hold(lock_);
    // shutDown_ is never reset here, so every later WaitIfHeld and WaitOut returns at once.
    shutDown_ = true;
    for (auto& [path, entry] : holds_) {
      entry.armed = 0;
      ++entry.generation;
    }
  }
  // Notifying after the lock is dropped lets the woken waiters take lock_ straight away to recheck
  // their predicates.
  released_.notify_all();
}

TestControl::Delay TestControl::TakeDelay(const std::string& path) {
  std::lock_guard hold(lock_);
  // A path's own queued delay wins over any prefix delay. An entry queued with count 3 is handed
  // to three requests and popped by the third; a kUntilCleared entry never leaves the queue.
  if (auto own = pathDelays_.find(path); own != pathDelays_.end() && !own->second.queued.empty()) {
    PathDelays& delays = own->second;
    PathDelay& first = delays.queued.front();
    // The generation goes with the delay, so a clear that comes between TakeDelay and WaitOut
    // still cuts the wait short.
    Delay delay{path, first.wait, delays.generation};
    if (first.left != kUntilCleared && --first.left == 0) delays.queued.pop_front();
    return delay;
  }
  Delay delay;
  std::size_t matched = 0;
  // The longest matching prefix wins: with "/pelio/" at 100 ms and "/pelio/im/" at 500 ms,
  // "/pelio/im/a.jpg" waits 500 ms. A prefix delay leaves path empty, so WaitOut ends it only on
  // shutdown.
  for (const auto& [prefix, ms] : delays_) {
    if (path.starts_with(prefix) && prefix.size() >= matched) {
      matched = prefix.size();
      delay.wait = ms;
    }
  }
  return delay;
}

void TestControl::WaitOut(const Delay& delay) {
  std::unique_lock hold(lock_);
  // A path delay queued with ms=0 and a request with no delay both return here without waiting.
  if (shutDown_ || delay.wait.count() <= 0) return;
  if (delay.path.empty()) {
    released_.wait_for(hold, delay.wait, [&] { return shutDown_; });
    return;
  }
  // waiting is what CountDelayed reports as requests waiting now.
  PathDelays& delays = pathDelays_[delay.path];  // map nodes stay where they are
  ++delays.waiting;
  released_.wait_for(hold, delay.wait, [&] { return shutDown_ || delays.generation != delay.generation; });
  --delays.waiting;
}

void TestControl::SetDelay(const httplib::Request& request, httplib::Response& response) {
  if (request.has_param("path")) {
    if (request.has_param("prefix"))
      AnswerControl(response, 400, "delay names a path or a prefix, not both");
    else
      SetPathDelay(request, response);
    return;
  }
  const std::string prefix = request.get_param_value("prefix");
  const std::string text = request.get_param_value("ms");
  long long ms = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  const long long limit = std::chrono::duration_cast<std::chrono::milliseconds>(kHoldLimit).count();
  // This is the prefix form, reached only without a path parameter. kHoldLimit of 60 s gives a
  // limit of 60000, so ms=60001, ms=-5, ms=abc or a missing prefix all answer 400.
  if (prefix.empty() || error != std::errc() || end != text.data() + text.size() || ms < 0 || ms > limit) {
    AnswerControl(response, 400, "delay needs a prefix and ms from 0 to " + std::to_string(limit));
    return;
  }
  {
    std::lock_guard hold(lock_);
    // ms=0 removes the prefix's entry rather than storing a zero wait.
    if (ms == 0)
      delays_.erase(prefix);
    else
      delays_[prefix] = std::chrono::milliseconds(ms);
  }
  AnswerControl(response, 200, ms == 0 ? "not delayed" : "delayed");
}

void TestControl::SetPathDelay(const httplib::Request& request, httplib::Response& response) {
  const std::string path = request.get_param_value("path");
  if (path.empty()) {
    AnswerControl(response, 400, "delay needs a path");
    return;
  }
  // Clearing empties the queue and bumps the generation, and notify_all then ends every wait taken
  // before the clear; a path with no entry answers "cleared" as well.
  if (request.get_param_value("clear") == "1") {
    {
      std::lock_guard hold(lock_);
      if (auto found = pathDelays_.find(path); found != pathDelays_.end()) {
        found->second.queued.clear();
        ++found->second.generation;
      }
    }
    released_.notify_all();
    AnswerControl(response, 200, "cleared");
    return;
  }
  const long long limit = std::chrono::duration_cast<std::chrono::milliseconds>(kHoldLimit).count();
  std::optional<long long> ms = WholeParam(request, "ms");
  std::optional<long long> count = request.has_param("count") ? WholeParam(request, "count") : kUntilCleared;
  // An omitted count becomes kUntilCleared; an explicit count=-1 parses to the same value but is
  // refused because the parameter is present, as are 0 and anything above 1000000, which also
  // keeps the int cast below in range.
  const bool countFits = count && (*count == kUntilCleared ? !request.has_param("count") : *count >= 1 && *count <= 1000000);
  if (!ms || *ms < 0 || *ms > limit || !countFits) {
    AnswerControl(response, 400,
                  "a path's delay needs ms from 0 to " + std::to_string(limit) + " and a count above 0, or clear=1");
    return;
  }
  {
    std::lock_guard hold(lock_);
    // Delays join the back of the queue, so a counted delay queued behind an until-cleared one is
    // never reached until the path is cleared.
    pathDelays_[path].queued.push_back({std::chrono::milliseconds(*ms), static_cast<int>(*count)});
  }
  AnswerControl(response, 200, "queued");
}

void TestControl::CountDelayed(const std::string& path, httplib::Response& response) {
  Json::Value body(Json::objectValue);
  {
    std::lock_guard hold(lock_);
    int waiting = 0;
    int left = 0;
    if (auto found = pathDelays_.find(path); found != pathDelays_.end()) {
      waiting = found->second.waiting;
      // Counted entries add up, so counts 3 and 2 give left 5, but any kUntilCleared entry makes
      // the answer -1.
      for (const PathDelay& delay : found->second.queued) {
        if (delay.left == kUntilCleared) {
          left = kUntilCleared;
          break;
        }
        left += delay.left;
      }
    }
    body["waiting"] = waiting;
    body["left"] = left;
  }
  response.status = 200;
  response.set_content(CompactJsonText(body), "application/json");
}

void TestControl::ArmHold(const std::string& path, httplib::Response& response) {
  if (path.empty()) {
    AnswerControl(response, 400, "hold needs a path");
    return;
  }
  {
    std::lock_guard hold(lock_);
    // Each POST arms one more request; the entry is made on first use.
    ++holds_[path].armed;
  }
  AnswerControl(response, 200, "holding");
}

void TestControl::CountHeld(const std::string& path, httplib::Response& response) {
  Json::Value body(Json::objectValue);
  {
    std::lock_guard hold(lock_);
    auto found = holds_.find(path);
    body["held"] = found == holds_.end() ? 0 : found->second.waiting;
  }
  response.status = 200;
  response.set_content(CompactJsonText(body), "application/json");
}

void TestControl::ReleaseHeld(const std::string& path, httplib::Response& response) {
  Json::Value body(Json::objectValue);
  {
    std::lock_guard hold(lock_);
    auto found = holds_.find(path);
    int released = 0;
    if (found != holds_.end()) {
      // released counts the requests waiting at this moment; holds armed but not yet taken are
      // dropped without being counted.
      released = found->second.waiting;
      found->second.armed = 0;
      ++found->second.generation;
    }
    body["released"] = released;
  }
  released_.notify_all();
  response.status = 200;
  response.set_content(CompactJsonText(body), "application/json");
}

void TestControl::AddCanned(const httplib::Request& request, httplib::Response& response) {
  std::optional<int> status = StatusParam(request);
  std::string path = request.get_param_value("path");
  if (!status || path.empty()) {
    AnswerControl(response, 400, "canned needs a path and a status from 100 to 599");
    return;
  }
  std::string contentType =
      request.has_param("contentType") ? request.get_param_value("contentType") : "application/json;charset=UTF-8";
  {
    std::lock_guard hold(lock_);
    // The request body is kept unchanged as the bytes of the canned answer, with JSON in UTF-8 as
    // the content type unless one is given.
    canned_[path].push_back({*status, request.body, contentType});
  }
  AnswerControl(response, 200, "queued");
}

void TestControl::ListRequests(const httplib::Request& request, httplib::Response& response) {
  std::string path = request.get_param_value("path");
  Json::Value list(Json::arrayValue);
  {
    std::lock_guard hold(lock_);
    for (const Json::Value& entry : recorded_) {
      // Entries are copied while lock_ is held; an empty path lists every recorded request.
      if (path.empty() || entry["path"].asString() == path) list.append(entry);
    }
  }
  Json::Value body(Json::objectValue);
  body["requests"] = list;
  response.status = 200;
  response.set_content(CompactJsonText(body), "application/json");
}

void TestControl::SetUpdateFault(const httplib::Request& request, httplib::Response& response) {
  const std::string name = request.get_param_value("name");
  std::optional<UpdateFault> fault = UpdateFaultByName(request.get_param_value("kind"));
  // Both a name and a kind that UpdateFaultByName accepts are needed before updateFaults_ is
  // changed.
  if (name.empty() || !fault) {
    AnswerControl(response, 400, "update-fault needs a name and a kind: no-length, full-to-range, reset, cut-once or none");
    return;
  }
  updateFaults_.Set(name, *fault);
  AnswerControl(response, 200, "set");
}

void TestControl::ListSmsCodes(const httplib::Request& request, httplib::Response& response, StandinStore& store) {
  // Ordering by sms_id descending puts the newest code first; a phone with no codes answers
  // {"codes":[]}.
  std::vector<SqlRow> rows = store.Query(
      "SELECT code, template_id, used FROM sms_codes WHERE mobile = ? ORDER BY sms_id DESC",
      {request.get_param_value("mobile")});
  Json::Value codes(Json::arrayValue);
  for (const SqlRow& row : rows) {
    Json::Value entry(Json::objectValue);
    entry["code"] = row.Text(0);
    entry["templateId"] = Json::Int64(row.Int(1));
    entry["used"] = row.Int(2) != 0;
    codes.append(entry);
  }
  Json::Value body(Json::objectValue);
  body["codes"] = codes;
  response.status = 200;
  response.set_content(CompactJsonText(body), "application/json");
}

void TestControl::TellCardTruth(const httplib::Request& request, httplib::Response& response,
                                StandinStore& store) {
  const std::string doWorkId = request.get_param_value("doWorkId");
  std::optional<PackageSource> source = FindPackageSource(store, doWorkId);
  // Only a hand-in whose moduleId is 5 counts; an unknown doWorkId or any other module answers
  // 404.
  if (!source || source->moduleId != 5) {
    AnswerControl(response, 404, "no unit-test hand-in " + doWorkId);
    return;
  }
  Json::Value body = CardTruthJson(CardTruthOf(source->userId, source->cardFault));
  body["doWorkId"] = doWorkId;
  body["userId"] = Json::Int64(source->userId);
  response.status = 200;
  response.set_content(CompactJsonText(body), "application/json");
}

void TestControl::MakeCardDefective(const httplib::Request& request, httplib::Response& response,
                                    StandinStore& store) {
  const std::string doWorkId = request.get_param_value("doWorkId");
  // The defect is checked before the hand-in is looked up, so an unknown defect answers 400 even
  // for a doWorkId that has no hand-in.
  std::optional<CardDefect> defect = CardDefectByName(request.get_param_value("defect"));
  if (!defect) {
    AnswerControl(response, 400, "defect is one of no-number, non-member, unreadable-b and none");
    return;
  }
  CardFault fault{*defect, 0};
  // studentId is read only for non-member; the other defects keep 0 and ignore a studentId
  // parameter.
  if (fault.defect == CardDefect::kNonMember) {
    fault.studentId = demo::kUnclassedStudentUserIds[0];
    if (request.has_param("studentId")) {
      const std::string text = request.get_param_value("studentId");
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fault.studentId);
      if (error != std::errc() || end != text.data() + text.size()) {
        AnswerControl(response, 400, "studentId is a number");
        return;
      }
    }
  }
  std::optional<PackageSource> source = FindPackageSource(store, doWorkId);
  if (!source || source->moduleId != 5) {
    AnswerControl(response, 404, "no unit-test hand-in " + doWorkId);
    return;
  }
  std::string error;
  // SetCardFault's own message, such as a refused student, becomes the body of the 400 answer.
  if (!SetCardFault(store, DataFolderOf(store), doWorkId, fault, &error)) {
    AnswerControl(response, 400, error);
    return;
  }
  AnswerControl(response, 200, CardDefectName(fault.defect));
}

void TestControl::Handle(const httplib::Request& request, httplib::Response& response, StandinStore& store) {
  // sizeof counts the array's closing NUL, hence the minus one: "/__control/hold" gives "hold".
  // The path must begin with kControlPrefix.
  std::string command = request.path.substr(sizeof kControlPrefix - 1);
  std::string account = request.get_param_value("account");
  if (request.method == "GET" && command == "requests") {
    ListRequests(request, response);
  } else if (request.method == "GET" && command == "sms-codes") {
    ListSmsCodes(request, response, store);
  } else if (request.method == "GET" && command == "card-truth") {
    TellCardTruth(request, response, store);
  } else if (request.method == "GET" && command == "held") {
    CountHeld(request.get_param_value("path"), response);
  } else if (request.method == "GET" && command == "delayed") {
    CountDelayed(request.get_param_value("path"), response);
  } else if (request.method != "POST") {
    AnswerControl(response, 405, "control commands other than requests, sms-codes, card-truth, held and delayed are POSTed");
  } else if (command == "canned") {
    AddCanned(request, response);
  } else if (command == "defective-card") {
    MakeCardDefective(request, response, store);
  } else if (command == "hold") {
    ArmHold(request.get_param_value("path"), response);
  } else if (command == "delay") {
    SetDelay(request, response);
  } else if (command == "update-fault") {
    SetUpdateFault(request, response);
  } else if (command == "release") {
    ReleaseHeld(request.get_param_value("path"), response);
  } else if (command == "expire-tokens") {
    bool expired = ExpireTokensOf(store, account);
    AnswerControl(response, expired ? 200 : 404, expired ? "expired" : "no such account");
  } else if (command == "password") {
    // All three steps must hold: a non-empty body, a successful UPDATE, and a SELECT that finds
    // the account with the new password, which is what tells an unknown account apart.
    bool changed = !request.body.empty() &&
                   store.Execute("UPDATE users SET password = ? WHERE account = ?", {request.body, account}) &&
                   store.QueryOne("SELECT 1 FROM users WHERE account = ? AND password = ?", {account, request.body});
    AnswerControl(response, changed ? 200 : 404, changed ? "changed" : "no such account or empty password");
  } else if (command == "forget-requests") {
    // Only the recorded requests go; canned answers, holds and delays stay as they were.
    std::lock_guard hold(lock_);
    recorded_.clear();
    AnswerControl(response, 200, "forgotten");
  } else {
    AnswerControl(response, 404, "unknown control command");
  }
}

}  // namespace standin
