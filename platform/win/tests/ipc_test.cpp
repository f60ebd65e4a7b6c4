// Messages between processes, with a real second process (win_message_peer).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/ipc.h"
#include "platform/win/message.h"
#include "platform/win/tests/ipc_flood_peer.h"
#include "platform/win/window.h"
#include "testing/peer_process.h"
#include "testing/test_env.h"

extern char** environ;

namespace {

using namespace win;

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kAskCount = WM_USER + 2;

// A peer process; killed by its pid when the test ends early.
// win_message_peer with the test's arguments.
class Peer : public testenv::PeerProcess {
 public:
  explicit Peer(std::vector<std::string> args) : PeerProcess(WithProgram(std::move(args))) {}

 private:
  static std::vector<std::string> WithProgram(std::vector<std::string> args) {
    args.insert(args.begin(), testenv::ExecutableDir() + "/win_message_peer");
    return args;
  }
};

HWND WaitForWindow(const char* cls, const char* title) {
  HWND found = nullptr;
  PumpMessagesUntil([&] { return (found = FindWindow(cls, title)) != nullptr; }, 10000);
  return found;
}

TEST(CrossProcess, FindsAPeerByClassAndTitleAndItsPostsArriveInOrder) {
  Peer peer({"serve", "PeerClass", "对方"});
  HWND hwnd = WaitForWindow("PeerClass", "对方");
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(ProcessIdOfWindow(hwnd), peer.Pid());
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetWindowText(hwnd), "对方");

  constexpr int kCount = 300;
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(PostMessage(hwnd, kPing, i, 0));
  LRESULT count = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (count != kCount && count != -1 && std::chrono::steady_clock::now() < deadline)
    ASSERT_TRUE(SendMessageTimeout(hwnd, kAskCount, 0, 0, SMTO_NORMAL, 5000, &count));
  EXPECT_EQ(count, kCount);  // -1 would mean out of order

  ASSERT_TRUE(PostMessage(hwnd, WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.Wait(), 0);
}

TEST(CrossProcess, CopyDataFromAnotherProcessArrivesWholeAndBounded) {
  struct Received {
    WPARAM wParam;
    ULONG_PTR tag;
    std::string bytes;
  };
  std::vector<Received> received;
  std::vector<UINT> others;
  HWND hwnd = CreateMessageWindow({"ReceiverClass", "接收", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg != WM_COPYDATA) {
      others.push_back(msg);
      return 0;
    }
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
    received.push_back({w, data->dwData, std::string(static_cast<const char*>(data->lpData), data->cbData)});
    return 1000 + static_cast<LRESULT>(received.size());
  });
  Peer peer({"copydata", "ReceiverClass", "接收"});
  ASSERT_TRUE(PumpMessagesUntil([&] { return received.size() == 2; }, 20000));
  EXPECT_EQ(peer.Wait(), 0);

  std::u16string expected;
  for (int i = 0; i < 100000; ++i) expected += static_cast<char16_t>(i % 7 == 0 ? u'中' : u'a' + i % 26);
  EXPECT_EQ(received[0].wParam, 2u);
  EXPECT_EQ(received[0].tag, 1u);
  ASSERT_EQ(received[0].bytes.size(), 200000u);
  EXPECT_EQ(std::memcmp(received[0].bytes.data(), expected.data(), 200000), 0);
  EXPECT_EQ(received[1].wParam, 3u);
  EXPECT_EQ(received[1].tag, 2u);
  EXPECT_EQ(received[1].bytes, "xxxxxxxx");
  // Both sends got our answers; the pointer messages never left the peer.
  EXPECT_EQ(peer.Output(), "1 1001 1 1002 0 0\n");
  for (UINT msg : others) EXPECT_NE(msg, WM_SETTEXT);
  DestroyWindow(hwnd);
}

TEST(CrossProcess, SendTimeoutToAHungPeerReturnsAfterItsTimeout) {
  Peer peer({"hang", "HungClass"});
  HWND hwnd = WaitForWindow("HungClass", nullptr);
  ASSERT_NE(hwnd, nullptr);
  auto start = std::chrono::steady_clock::now();
  LRESULT result = 5;
  EXPECT_FALSE(SendMessageTimeout(hwnd, kAskCount, 0, 0, SMTO_ABORTIFHUNG, 300, &result));
  auto elapsed = std::chrono::steady_clock::now() - start;
  // The timeout counts whole milliseconds of the message clock, which may
  // tick over just after the call starts: up to one millisecond less here.
  EXPECT_GE(elapsed, std::chrono::milliseconds(299));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  EXPECT_EQ(result, 0);
}

// A send to a process whose listener accepts nothing and whose backlog is
// full gives up at its own time-out, not after the five seconds a post may
// wait for room, and its thread answers messages sent to it meanwhile.
TEST(CrossProcess, ASendWaitingForRoomInAFullBacklogKeepsItsTimeoutAndAnswersSends) {
  // The socket of a "process" that never accepts; no pid is this high.
  constexpr std::uintptr_t kStuckPid = 0x7FFFFF00;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = ipc::WindowsFolder() + "/" + std::to_string(kStuckPid) + ".sock";
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int stuck = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(bind(stuck, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(stuck, 0), 0);
  std::vector<int> waiting;  // connections that fill its backlog
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ASSERT_EQ(errno, EAGAIN);
      close(fd);
      break;
    }
    waiting.push_back(fd);
    ASSERT_LT(waiting.size(), 10u);
  }

  std::atomic<bool> inSend{false};
  std::vector<bool> answeredInside;
  HWND own = CreateMessageWindow({"Answering", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg != kPing) return 0;
    answeredInside.push_back(inSend);
    return 7;
  });
  std::atomic<bool> workerDone{false};
  LRESULT workerResult = 0;
  std::thread worker([&] {
    while (!inSend) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    workerResult = SendMessage(own, kPing, 0, 0);
    workerDone = true;
  });
  const HWND target = reinterpret_cast<HWND>((kStuckPid << 32) | 1);
  LRESULT result = 5;
  const auto start = std::chrono::steady_clock::now();
  inSend = true;
  EXPECT_FALSE(SendMessageTimeout(target, kAskCount, 0, 0, SMTO_NORMAL, 2000, &result));
  inSend = false;
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(PumpMessagesUntil([&] { return workerDone.load(); }, 10000));
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_LT(elapsed, std::chrono::milliseconds(4500)) << "waited for room as long as a post does";
  EXPECT_EQ(answeredInside, std::vector<bool>{true});
  EXPECT_EQ(workerResult, 7);
  DestroyWindow(own);
  for (int fd : waiting) close(fd);
  close(stuck);
  unlink(path.c_str());
}

// An answer that comes a byte every 200 ms is given up two seconds after
// it began, however steadily its bytes come.
TEST(CrossProcess, AnAnswerTrickledByteByByteIsGivenUp) {
  constexpr std::uintptr_t kSlowPid = 0x7FFFFF01;  // no pid is this high
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = ipc::WindowsFolder() + "/" + std::to_string(kSlowPid) + ".sock";
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const HWND target = reinterpret_cast<HWND>((kSlowPid << 32) | 1);
  std::atomic<std::size_t> trickled{0};
  std::thread server([&] {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    char frame[kFrameHeaderSize];
    if (fd < 0) return;
    if (recv(fd, frame, sizeof frame, MSG_WAITALL) != static_cast<ssize_t>(sizeof frame)) {
      close(fd);
      return;
    }
    FrameHeader reply;
    reply.kind = FrameKind::Reply;
    reply.target = reinterpret_cast<std::uintptr_t>(target);
    reply.lParam = 42;
    for (std::uint8_t byte : EncodeFrameHeader(reply)) {
      if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1) break;
      ++trickled;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    close(fd);
  });
  LRESULT result = 5;
  EXPECT_FALSE(SendMessageTimeout(target, kAskCount, 0, 0, SMTO_NORMAL, 5000, &result));
  server.join();
  EXPECT_EQ(result, 0);
  EXPECT_LT(trickled, kFrameHeaderSize) << "the whole answer was waited for";
  close(listener);
  unlink(path.c_str());
}

TEST(CrossProcess, ASecondStartRaisesTheHiddenInstanceItFindsByProperty) {
  std::vector<UINT> messages;
  std::vector<int> states;
  HWND frame = CreateMessageWindow({"ZMainFrameBrelo", "", nullptr, WS_VISIBLE, 0}, [&](HWND h, UINT msg, WPARAM, LPARAM) -> LRESULT {
    messages.push_back(msg);
    if (msg == 1424) ShowWindow(h, SW_SHOW);
    return 0;
  });
  SetWindowStateHook(frame, [&](HWND, int cmd) { states.push_back(cmd); });
  SetProp(frame, "DEFAULTMARK_VESTRA_Brelo", 1);
  ShowWindow(frame, SW_MINIMIZE);
  ShowWindow(frame, SW_HIDE);
  states.clear();

  Peer peer({"activate", "DEFAULTMARK_VESTRA_Brelo"});
  EXPECT_EQ(peer.Wait(), 0);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !states.empty() && states.back() == kStateActivate; }, 10000));
  PumpMessages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), 1424u), 1);
  EXPECT_TRUE(IsWindowVisible(frame));
  EXPECT_FALSE(IsIconic(frame));
  EXPECT_EQ(GetForegroundWindow(), frame);
  DestroyWindow(frame);
}

TEST(CrossProcess, ASecondStartFindsNothingWithoutTheProperty) {
  HWND frame = CreateMessageWindow({"ZMainFrameBrelo", "", nullptr, 0, 0}, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  SetProp(frame, "DEFAULTMARK_VESTRA_Brelo", 0);  // a zero mark is no mark
  Peer peer({"activate", "DEFAULTMARK_VESTRA_Brelo"});
  EXPECT_EQ(peer.Wait(), 3);
  DestroyWindow(frame);
}

TEST(CrossProcess, AKilledPeerIsForgotten) {
  Peer peer({"serve", "GoneClass", "t"});
  HWND hwnd = WaitForWindow("GoneClass", "t");
  ASSERT_NE(hwnd, nullptr);
  int pid = peer.Pid();
  peer.KillNow();
  EXPECT_EQ(FindWindow("GoneClass", "t"), nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(PostMessage(hwnd, kPing, 0, 0));
  EXPECT_NE(access((ipc::WindowsFolder() + "/" + std::to_string(pid) + ".windows").c_str(), F_OK), 0);
}

// ---- messages that carry pointers ----

constexpr UINT kRecordMessage = 3025;   // lParam: a Record made with new; the receiver deletes it
constexpr UINT kIntegerMessage = 3030;  // plain integers
constexpr UINT kNestedMessage = 3031;   // sent by the receiver to itself while handling 3030

struct Record {
  int value;
};

struct Delivery {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool fromOtherProcess;
  int recordValue = 0;  // for 3025: what the record held
};

// A window that keeps every 3025/3030 it sees with the answer to the
// origin question, and deletes the records it receives.
class RecordWindow {
 public:
  explicit RecordWindow(const char* cls, const char* title) {
    hwnd_ = CreateMessageWindow({cls, title, nullptr, WS_VISIBLE, 0}, [this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (msg == kRecordMessage) {
        std::unique_ptr<Record> record(reinterpret_cast<Record*>(l));
        deliveries.push_back({msg, w, l, CurrentMessageFromOtherProcess(), record->value});
        return 500 + record->value;
      }
      if (msg == kIntegerMessage) {
        bool before = CurrentMessageFromOtherProcess();
        LRESULT nested = SendMessage(h, kNestedMessage, 0, 0);
        bool after = CurrentMessageFromOtherProcess();
        deliveries.push_back({msg, w, l, before});
        nestedAnswers.push_back(nested);
        originKeptAcrossNested.push_back(before == after);
        return static_cast<LRESULT>(w * 100 + l);
      }
      if (msg == kNestedMessage) return CurrentMessageFromOtherProcess() ? 1 : 0;
      return 0;
    });
  }
  ~RecordWindow() { DestroyWindow(hwnd_); }
  HWND Handle() const { return hwnd_; }

  std::vector<Delivery> deliveries;
  std::vector<LRESULT> nestedAnswers;
  std::vector<bool> originKeptAcrossNested;

 private:
  HWND hwnd_ = nullptr;
};

TEST(PointerMessages, FromAnotherProcessTheyAreRefusedAndCountedWhileIntegersArrive) {
  DeclarePointerMessage(kRecordMessage);
  EXPECT_TRUE(IsPointerMessage(kRecordMessage));
  EXPECT_FALSE(IsPointerMessage(kIntegerMessage));
  EXPECT_FALSE(ipc::IsIntegerMessage(kRecordMessage));
  EXPECT_TRUE(ipc::IsIntegerMessage(kIntegerMessage));

  RecordWindow window("RecordClass", "记录");
  auto refusedBefore = ipc::GetStats().framesRefused.load();
  auto pointersBefore = ipc::GetStats().pointerMessagesRefused.load();

  Peer peer({"records", "RecordClass", "记录"});
  ASSERT_TRUE(PumpMessagesUntil([&] { return window.deliveries.size() >= 2; }, 20000));
  EXPECT_EQ(peer.Wait(), 0);
  PumpMessages();

  // The peer's post left (a post cannot learn its fate); its send of the
  // record failed with no answer; both integer messages were answered.
  EXPECT_EQ(peer.Output(), "1 0 0 1 1 444\n");
  EXPECT_EQ(ipc::GetStats().pointerMessagesRefused.load() - pointersBefore, 2u);
  EXPECT_EQ(ipc::GetStats().framesRefused.load() - refusedBefore, 2u);

  ASSERT_EQ(window.deliveries.size(), 2u);  // no 3025 among them
  // A send may overtake a post still queued, as on Windows: order by wParam.
  std::sort(window.deliveries.begin(), window.deliveries.end(),
            [](const Delivery& a, const Delivery& b) { return a.wParam < b.wParam; });
  const std::pair<WPARAM, LPARAM> expected[] = {{3, 33}, {4, 44}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(window.deliveries[i].msg, kIntegerMessage);
    EXPECT_EQ(window.deliveries[i].wParam, expected[i].first);
    EXPECT_EQ(window.deliveries[i].lParam, expected[i].second);
    EXPECT_TRUE(window.deliveries[i].fromOtherProcess);
  }
  // Our own send made while handling theirs is ours; theirs stays theirs.
  EXPECT_EQ(window.nestedAnswers, (std::vector<LRESULT>{0, 0}));
  EXPECT_EQ(window.originKeptAcrossNested, (std::vector<bool>{true, true}));
  EXPECT_FALSE(CurrentMessageFromOtherProcess());
}

TEST(PointerMessages, ThisProcessesOwnPostsAndSendsArriveAsItsOwn) {
  DeclarePointerMessage(kRecordMessage);
  RecordWindow window("RecordClass", "自己");
  HWND hwnd = window.Handle();
  auto refusedBefore = ipc::GetStats().framesRefused.load();

  // From the window's own thread, then from another thread of this process.
  EXPECT_TRUE(PostMessage(hwnd, kRecordMessage, 1, reinterpret_cast<LPARAM>(new Record{10})));
  EXPECT_EQ(SendMessage(hwnd, kRecordMessage, 2, reinterpret_cast<LPARAM>(new Record{20})), 520);
  EXPECT_TRUE(PostMessage(hwnd, kIntegerMessage, 3, 7));
  LRESULT sentFromWorker = 0;
  bool workerDone = false;
  std::thread worker([&] {
    PostMessage(hwnd, kRecordMessage, 4, reinterpret_cast<LPARAM>(new Record{40}));
    sentFromWorker = SendMessage(hwnd, kRecordMessage, 5, reinterpret_cast<LPARAM>(new Record{50}));
    workerDone = true;
  });
  ASSERT_TRUE(PumpMessagesUntil([&] { return window.deliveries.size() == 5; }, 10000));
  worker.join();
  EXPECT_TRUE(workerDone);
  EXPECT_EQ(sentFromWorker, 550);

  std::vector<int> recordValues;
  for (const Delivery& d : window.deliveries) {
    EXPECT_FALSE(d.fromOtherProcess) << d.msg << " " << d.wParam;
    if (d.msg == kRecordMessage) recordValues.push_back(d.recordValue);
  }
  std::sort(recordValues.begin(), recordValues.end());
  EXPECT_EQ(recordValues, (std::vector<int>{10, 20, 40, 50}));
  EXPECT_EQ(ipc::GetStats().framesRefused.load(), refusedBefore);
}

TEST(PointerMessages, ADeclaredNumberIsNotSentToAnotherProcess) {
  Peer peer({"serve", "PeerClass", "对方"});
  HWND hwnd = WaitForWindow("PeerClass", "对方");
  ASSERT_NE(hwnd, nullptr);
  // A number no other test declares, so the order of tests in one process
  // does not matter.
  constexpr UINT kOtherRecordMessage = 3026;
  Record record{1};
  EXPECT_TRUE(PostMessage(hwnd, kOtherRecordMessage, 0, 0));  // not declared yet: an integer
  DeclarePointerMessage(kOtherRecordMessage);
  EXPECT_FALSE(PostMessage(hwnd, kOtherRecordMessage, 0, reinterpret_cast<LPARAM>(&record)));
  LRESULT result = 7;
  EXPECT_FALSE(SendMessageTimeout(hwnd, kOtherRecordMessage, 0, reinterpret_cast<LPARAM>(&record), SMTO_NORMAL, 5000,
                                  &result));
  EXPECT_EQ(result, 0);
  // The peer itself still answers integers.
  LRESULT count = -2;
  EXPECT_TRUE(SendMessageTimeout(hwnd, kAskCount, 0, 0, SMTO_NORMAL, 5000, &count));
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(PostMessage(hwnd, WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.Wait(), 0);
}

// ---- hostile input on our own socket ----

int ConnectToOwnSocket() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = ipc::WindowsFolder() + "/" + std::to_string(getpid()) + ".sock";
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

void SendRawAndClose(const std::string& bytes) {
  int fd = ConnectToOwnSocket();
  ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

std::string Header(FrameKind kind, HWND target, UINT msg, std::uint32_t payloadSize, WPARAM wParam = 0) {
  FrameHeader header;
  header.kind = kind;
  header.wParam = wParam;
  header.target = reinterpret_cast<std::uintptr_t>(target);
  header.msg = msg;
  header.payloadSize = payloadSize;
  auto bytes = EncodeFrameHeader(header);
  return std::string(bytes.begin(), bytes.end());
}

TEST(CrossProcess, MalformedFramesAreRefusedAndLaterMessagesStillArrive) {
  DeclarePointerMessage(kRecordMessage);
  std::vector<UINT> messages;
  HWND hwnd = CreateMessageWindow({"Target", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    messages.push_back(msg);
    return 0;
  });
  HWND missing = reinterpret_cast<HWND>((static_cast<std::uintptr_t>(getpid()) << 32) | 0xFFFFFF);
  std::string garbage(kFrameHeaderSize, '\xAB');
  std::string valid = Header(FrameKind::Post, hwnd, kPing, 0);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"garbage header", garbage},
      {"cut header", valid.substr(0, 20)},
      {"copy data cut short", Header(FrameKind::Send, hwnd, WM_COPYDATA, 1000) + std::string(10, 'z')},
      {"payload over the limit", Header(FrameKind::Send, hwnd, WM_COPYDATA, kMaxFramePayload + 1)},
      {"pointer message", Header(FrameKind::Send, hwnd, WM_SETTEXT, 0)},
      {"declared pointer message posted", Header(FrameKind::Post, hwnd, kRecordMessage, 0)},
      {"declared pointer message sent", Header(FrameKind::Send, hwnd, kRecordMessage, 0)},
      {"posted copy data", Header(FrameKind::Post, hwnd, WM_COPYDATA, 4) + "abcd"},
      {"integer message with bytes", Header(FrameKind::Post, hwnd, kPing, 4) + "abcd"},
      {"a reply nobody asked for", Header(FrameKind::Reply, hwnd, 0, 0)},
      {"unknown window", Header(FrameKind::Post, missing, kPing, 0)},
  };
  for (const auto& [name, bytes] : cases) {
    auto refusedBefore = ipc::GetStats().framesRefused.load();
    SendRawAndClose(bytes);
    ASSERT_TRUE(PumpMessagesUntil([&] { return ipc::GetStats().framesRefused.load() > refusedBefore; }, 5000)) << name;
  }
  PumpMessages();
  EXPECT_TRUE(messages.empty() || messages == std::vector<UINT>{WM_CREATE});
  messages.clear();
  SendRawAndClose(valid);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !messages.empty(); }, 5000));
  EXPECT_EQ(messages, std::vector<UINT>{kPing});
  DestroyWindow(hwnd);
}

// A client that trickles its frame a byte every 100 ms holds only its own
// connection: another client's message arrives meanwhile, and the slow
// frame is refused and its connection closed once its time is up. A header
// has half a second: at that pace the client is cut off long before the
// 20th of the header's 52 bytes, where the frame's 3 s would let it reach the 30th.
// A header that came whole leaves its body those 3 s.
TEST(CrossProcess, ATricklingClientHoldsOnlyItsOwnFrame) {
  std::vector<WPARAM> pings;
  std::vector<UINT> others;
  HWND hwnd = CreateMessageWindow({"Trickled", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == kPing) pings.push_back(w);
    else if (msg != WM_CREATE) others.push_back(msg);
    return 0;
  });
  struct Case {
    const char* name;
    std::string whole;    // sent at once
    std::string trickle;  // then a byte at a time
    bool headerLate;
  };
  const std::string header = Header(FrameKind::Post, hwnd, kPing, 0, 1);
  const Case cases[] = {
      {"header", "", header, true},
      {"body", Header(FrameKind::Send, hwnd, WM_COPYDATA, 200, 1), std::string(200, 'b'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pings.clear();
    const auto refusedBefore = ipc::GetStats().framesRefused.load();
    const auto lateBefore = ipc::GetStats().headersLate.load();
    std::atomic<std::size_t> trickled{0};
    std::atomic<bool> cutOff{false};
    const int fd = ConnectToOwnSocket();
    ASSERT_EQ(send(fd, c.whole.data(), c.whole.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.whole.size()));
    std::thread trickler([&, fd] {
      for (char byte : c.trickle) {
        if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
          cutOff = true;
          break;
        }
        ++trickled;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      close(fd);
    });
    ASSERT_TRUE(PumpMessagesUntil([&] { return trickled >= 2 || cutOff; }, 5000));

    SendRawAndClose(Header(FrameKind::Post, hwnd, kPing, 0));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !pings.empty(); }, 10000));
    // Three seconds are plenty for the other message, so the body still
    // trickles when it arrives; the header's half second may be over.
    if (!c.headerLate) {
      EXPECT_EQ(ipc::GetStats().framesRefused.load(), refusedBefore) << "held behind the slow client";
    }

    EXPECT_TRUE(PumpMessagesUntil([&] { return ipc::GetStats().framesRefused.load() > refusedBefore; }, 10000));
    trickler.join();
    EXPECT_TRUE(cutOff) << "the slow client sent all " << trickled << " bytes";
    EXPECT_EQ(ipc::GetStats().headersLate.load() - lateBefore, c.headerLate ? 1u : 0u);
    if (c.headerLate) {
      EXPECT_LT(trickled, 20u);
    }
    PumpMessages();
    EXPECT_EQ(pings, std::vector<WPARAM>{0});
  }
  EXPECT_TRUE(others.empty());
  DestroyWindow(hwnd);
}

// Idle connections that never send, made again at once whenever the
// listener drops them, hold back nobody else's message: pings that another
// process posts every fifth of a second all arrive, in order, while the flood
// goes on. One process's connections beyond the first few are dropped at
// once; those of many processes fill every slot, and then each gets only a
// short time for its header.
TEST(CrossProcess, AFloodOfIdleConnectionsHoldsBackNoOtherMessage) {
  std::vector<WPARAM> pings;
  HWND hwnd = CreateMessageWindow({"FloodTarget", "", nullptr, WS_VISIBLE, 0}, [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == kPing) pings.push_back(w);
    return 0;
  });
  const ipc::Stats& stats = ipc::GetStats();
  auto closedUnread = [&] { return stats.connectionsDropped.load() + stats.headersLate.load(); };
  struct Case {
    int processes;
    int clients;  // of each process
  };
  for (const Case c : {Case{1, 300}, Case{20, 15}}) {
    SCOPED_TRACE(testing::Message() << c.processes << " x " << c.clients);
    pings.clear();
    const auto closedBefore = closedUnread();
    ipctest::FloodPeer flood(testenv::ExecutableDir() + "/win_message_peer", getpid(), c.processes, c.clients, 60);
    ASSERT_TRUE(flood.Started());
    // The flood is on once as many connections were closed as it keeps.
    ASSERT_TRUE(PumpMessagesUntil([&] { return closedUnread() - closedBefore >= 300; }, 30000));

    constexpr int kPings = 5;
    Peer sender({"post", "FloodTarget", "", std::to_string(kPings), "200"});
    for (std::size_t i = 0; i < kPings; ++i) {
      ASSERT_TRUE(PumpMessagesUntil([&] { return pings.size() > i; }, 10000)) << "ping " << i << " held back";
      EXPECT_TRUE(flood.Running());
    }
    // ... and it went on after the last one.
    const auto closedAtLast = closedUnread();
    EXPECT_TRUE(PumpMessagesUntil([&] { return closedUnread() - closedAtLast >= 100; }, 30000));
    EXPECT_EQ(sender.Wait(), 0);
    EXPECT_EQ(sender.Output(), "11111\n");
    const auto totals = flood.Stop();
    ASSERT_TRUE(totals);
    EXPECT_GE(totals->drops, 400);
    PumpMessages();
    EXPECT_EQ(pings, (std::vector<WPARAM>{0, 1, 2, 3, 4}));
  }
  DestroyWindow(hwnd);
}

// Threads of one process that post at once are no flood, alone or while
// another process floods the socket with idle connections: every post is
// reported sent, arrives, and each thread's arrive in the order posted.
TEST(CrossProcess, PostsFromManyThreadsAtOnceAllArriveInOrder) {
  constexpr int kThreads = 8;
  constexpr int kPosts = 1000;
  std::vector<std::vector<WPARAM>> byThread(kThreads);
  int arrived = 0;
  HWND hwnd = CreateMessageWindow({"ManyPosters", "", nullptr, WS_VISIBLE, 0}, [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg != kPing) return 0;
    ++arrived;
    if ((w >> 20) < byThread.size()) byThread[w >> 20].push_back(w & 0xFFFFF);
    return 0;
  });
  const ipc::Stats& stats = ipc::GetStats();
  auto closedUnread = [&] { return stats.connectionsDropped.load() + stats.headersLate.load(); };
  for (const int floodClients : {0, 60}) {
    SCOPED_TRACE(testing::Message() << "idle clients of another process: " << floodClients);
    for (auto& posts : byThread) posts.clear();
    arrived = 0;
    std::optional<ipctest::FloodPeer> flood;
    if (floodClients > 0) {
      const auto closedBefore = closedUnread();
      flood.emplace(testenv::ExecutableDir() + "/win_message_peer", getpid(), 1, floodClients, 120);
      ASSERT_TRUE(flood->Started());
      ASSERT_TRUE(PumpMessagesUntil([&] { return closedUnread() - closedBefore >= 300; }, 30000));
    }
    Peer posters({"posters", "ManyPosters", "", std::to_string(kThreads), std::to_string(kPosts)});
    int code = -1;
    ASSERT_TRUE(PumpMessagesUntil([&] { return posters.HasEnded(code); }, 120000));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(posters.Output(), "0\n") << "posts reported not sent";
    EXPECT_TRUE(PumpMessagesUntil([&] { return arrived >= kPosts; }, 30000)) << arrived << " of " << kPosts;
    if (flood) {
      EXPECT_TRUE(flood->Running());
      ASSERT_TRUE(flood->Stop());
    }
    PumpMessages();
    EXPECT_EQ(arrived, kPosts);
    std::vector<WPARAM> inOrder(kPosts / kThreads);
    for (std::size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(byThread[t], inOrder) << "thread " << t;
  }
  DestroyWindow(hwnd);
}

// A process whose runtime folder changes (a test program gives each case a
// tree of its own) publishes its windows in the new folder and is reached
// there, however deep the folder lies: a socket path longer than an address
// holds goes through the folder.
TEST(CrossProcess, AWindowIsReachedInTheRuntimeFolderItWasLastPublishedIn) {
  std::vector<WPARAM> pings;
  auto record = [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == kPing) pings.push_back(w);
    return 0;
  };
  // The endpoint starts in the folder the case began with.
  HWND before = CreateMessageWindow({"BeforeTheMove", "", nullptr, WS_VISIBLE, 0}, record);
  ASSERT_NE(before, nullptr);
  const char* had = std::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> kept = had ? std::optional<std::string>(had) : std::nullopt;
  std::string deep = testenv::MakeTempDir("runtime");
  while (deep.size() + std::string("/brelo-win/windows/4194304.sock").size() <= sizeof(sockaddr_un{}.sun_path)) {
    deep += "/deeper";
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0) << deep;
  }
  setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  HWND moved = CreateMessageWindow({"AfterTheMove", "", nullptr, WS_VISIBLE, 0}, record);
  bool arrived = false;
  int exitCode = -1;
  std::string output;
  {
    Peer sender({"post", "AfterTheMove", "", "3", "0"});
    arrived = PumpMessagesUntil([&] { return pings.size() == 3; }, 10000);
    exitCode = sender.Wait();
    output = sender.Output();
  }
  if (kept) {
    setenv("XDG_RUNTIME_DIR", kept->c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  DestroyWindow(moved);
  DestroyWindow(before);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(exitCode, 0) << "3: the peer found no window in the new folder";
  EXPECT_EQ(output, "111\n");
  EXPECT_EQ(pings, (std::vector<WPARAM>{0, 1, 2}));
}

// A window whose process could not start its endpoint at first is not deaf
// for good: the next change to a window starts it.
TEST(CrossProcess, AnEndpointThatCouldNotStartStartsWithTheNextWindowChange) {
  Peer peer({"endpoint-later"});
  EXPECT_EQ(peer.Wait(), 0) << "4: no obstacle, 5: heard before the way was clear, 6: never heard, 7: the ping never came";
}

// With every descriptor taken (a child with a low RLIMIT_NOFILE), a pending
// connection cannot be accepted: the listener waits without spinning and
// takes the message once descriptors are free again.
TEST(CrossProcess, AnExhaustedDescriptorTableDelaysAMessageAndEndsNothing) {
  Peer peer({"exhaust"});
  ASSERT_EQ(peer.Wait(), 0) << "4: no limit, 5: no exhaustion, 6: no ping sent, 7: the ping never came";
  double exhaustedCpuMs = -1;
  long long arrivedMs = -1;
  ASSERT_EQ(std::sscanf(peer.Output().c_str(), "%lf %lld", &exhaustedCpuMs, &arrivedMs), 2) << peer.Output();
  EXPECT_LT(exhaustedCpuMs, 150) << "the listener spun while descriptors were out";
  EXPECT_LT(arrivedMs, 1000);
}

}  // namespace
