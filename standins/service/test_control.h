// The test-only control endpoint of the stand-in, present only when the
// program is started with --test-control. Through it a test
//   - gives a canned answer (status, bytes) to the next request for a path:
//       POST /__control/canned?path=P&status=S[&contentType=T]  body = the bytes
//   - expires every token of an account:
//       POST /__control/expire-tokens?account=A
//   - sets an account's password:
//       POST /__control/password?account=A  body = the password
//   - reads what reached a path, oldest first, decoded as the endpoints see it:
//       GET /__control/requests?path=P  -> {"requests":[{"method","host","path",
//                                            "target","params":{...},"headers":{...},
//                                            "body","contentType"}]}
//     (params and headers: the first of repeated names)
//   - forgets the requests recorded so far:
//       POST /__control/forget-requests
//   - reads the SMS codes "texted" to a phone, newest first:
//       GET /__control/sms-codes?mobile=M  -> {"codes":[{"code","templateId","used"}]}
//   - reads what a unit-test hand-in's answer card holds, as the card
//     generator drew it (unit_test_cards.h), for comparing readings and
//     scores with:
//       GET /__control/card-truth?doWorkId=D -> {"doWorkId","userId","studentNumber",
//           "sideAVersion","sideBFirst","answers","sevenOfFive","objectiveScore",
//           "defect","sideBReadable"}
//   - spoils the answer card of a unit-test hand-in, so that the teacher's
//     program meets a card it must leave out of the collection; the
//     hand-in's package is made again with the defect when it is next
//     downloaded (one already downloaded is the client's to drop):
//       POST /__control/defective-card?doWorkId=D&defect=X[&studentId=S]
//     where X is
//       no-number     the answer-code grid left blank, so the number reads 0
//       non-member    the grid holds student S's number (default: the first
//                     demo student in no class); S must not be in the class
//       unreadable-b  side B scanned as a blank sheet: no reader finds its
//                     version mark or its written-answer areas
//       none          the card as drawn for the student again
//     The answers on side A stay the hand-in's own. card-truth tells the
//     defect ("studentNumber" is empty for no-number). 404 for what is not a
//     unit-test hand-in, 400 for an unknown defect or a refused student.
//   - holds the next request for a path until the test releases it, to see
//     what the client does while a call is on its way (the request is
//     recorded and its answer chosen on arrival: a canned answer queued
//     before it came is given after the release, one queued while it waits
//     goes to the next request):
//       POST /__control/hold?path=P           (one more request to hold)
//       GET  /__control/held?path=P           -> {"held":n} requests waiting now
//       POST /__control/release?path=P        -> {"released":n}; lets the waiting
//                                                ones go and drops holds not yet used
//     A held request takes one of the server's worker threads (at least 8)
//     and no lock: requests for other paths go on being answered. After
//     kHoldLimit it goes on by itself, and Stop releases every one, so a
//     test that forgets to release cannot wedge the server.
//   - slows every request whose path begins with a prefix, to see uploads
//     (the image server's "/pelio/im/") take their time without a test
//     having to release each one:
//       POST /__control/delay?prefix=P&ms=N   (ms=0 ends it; at most kHoldLimit)
//     Each such request is recorded, then answered N ms later; requests for
//     other paths are not slowed. Stop cuts the waits short.
//   - slows the requests for one path, to see answers arrive late and out of
//     order (a page that must drop a stale answer): the delays queue up per
//     path and each arriving request takes the first one, chosen on arrival
//     as a canned answer is:
//       POST /__control/delay?path=P&ms=N&count=K   the next K requests wait
//                                                   N ms (ms=0: not slowed)
//       POST /__control/delay?path=P&ms=N           every later request waits
//                                                   N ms until cleared
//       POST /__control/delay?path=P&clear=1        drops the path's delays and
//                                                   cuts its waits short
//       GET  /__control/delayed?path=P -> {"waiting":n,"left":k} requests
//                                         waiting now; delays not yet taken
//                                         (-1: one lasts until cleared)
//     A path's own delay stands in for a prefix's. N is at most kHoldLimit.
//   - changes how the update host sends a file of its release (update_faults.h),
//     named by its path below the install folder ('/'-joined) or the setup
//     package's file name:
//       POST /__control/update-fault?name=N&kind=K
//     where K is
//       no-length      no Content-Length; the connection closes after the body
//       full-to-range  a Range is answered 200 with the whole file
//       reset          every answer is reset (RST) halfway through the body
//       cut-once       the next answer closes halfway through the body
//       none           sent as published again
#pragma once

#include <httplib.h>
#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "standins/service/standin_store.h"
#include "standins/service/update_faults.h"

namespace standin {

inline constexpr char kControlPrefix[] = "/__control/";

struct CannedAnswer {
  int status = 200;
  std::string body;
  std::string contentType;
};

class TestControl {
 public:
  // How long a held request waits for its release at most.
  static constexpr std::chrono::seconds kHoldLimit{60};

  void Record(const httplib::Request& request);
  std::optional<CannedAnswer> TakeCanned(const std::string& path);
  // Returns at once unless a hold is armed for the path; otherwise waits
  // until the path is released, the control is shut down or kHoldLimit.
  void WaitIfHeld(const std::string& path);
  // Lets every held request go and refuses new holds (the server stops).
  void ReleaseAll();
  // The wait a request for the path is given on arrival: the path's first
  // queued delay, else the one set for the longest prefix of the path.
  struct Delay {
    std::string path;  // empty: a prefix's delay, not cut short by a clear
    std::chrono::milliseconds wait{0};
    std::uint64_t generation = 0;
  };
  Delay TakeDelay(const std::string& path);
  // Waits the delay out (returns early when the control is shut down or the
  // path's delays are cleared).
  void WaitOut(const Delay& delay);
  void Handle(const httplib::Request& request, httplib::Response& response, StandinStore& store);
  UpdateFaults& updateFaults() { return updateFaults_; }

 private:
  struct Hold {
    int armed = 0;                   // requests still to hold
    int waiting = 0;                 // requests held now
    std::uint64_t generation = 0;    // moves on at each release
  };

  void AddCanned(const httplib::Request& request, httplib::Response& response);
  void ArmHold(const std::string& path, httplib::Response& response);
  void CountHeld(const std::string& path, httplib::Response& response);
  void ReleaseHeld(const std::string& path, httplib::Response& response);
  void SetDelay(const httplib::Request& request, httplib::Response& response);
  void SetPathDelay(const httplib::Request& request, httplib::Response& response);
  void CountDelayed(const std::string& path, httplib::Response& response);
  void ListRequests(const httplib::Request& request, httplib::Response& response);
  void SetUpdateFault(const httplib::Request& request, httplib::Response& response);
  static void ListSmsCodes(const httplib::Request& request, httplib::Response& response, StandinStore& store);
  static void TellCardTruth(const httplib::Request& request, httplib::Response& response, StandinStore& store);
  static void MakeCardDefective(const httplib::Request& request, httplib::Response& response, StandinStore& store);

  // Enough for any one test; older requests are dropped first.
  static constexpr std::size_t kRecordedLimit = 1000;

  std::mutex lock_;
  std::map<std::string, std::deque<CannedAnswer>> canned_;
  std::deque<Json::Value> recorded_;
  std::map<std::string, Hold> holds_;
  std::map<std::string, std::chrono::milliseconds> delays_;  // by path prefix
  struct PathDelay {
    std::chrono::milliseconds wait{0};
    int left = 0;  // requests still to take it; kUntilCleared: no end
  };
  static constexpr int kUntilCleared = -1;
  struct PathDelays {
    std::deque<PathDelay> queued;
    int waiting = 0;
    std::uint64_t generation = 0;  // moves on at each clear
  };
  std::map<std::string, PathDelays> pathDelays_;
  UpdateFaults updateFaults_;
  std::condition_variable released_;
  bool shutDown_ = false;
};

}  // namespace standin
