// Tests of the message store: numbering, broadcast order and consumption,
// delivery on the caller's thread before the main window exists and on the
// UI thread after, addressed delivery with reply, receivers that change the
// registry during a broadcast, and the copy-data text registry. The test's
// main thread plays the UI thread with a message window as main window.
//
// The store is process-wide: each case starts with it empty and numbering
// from the start, whatever ran before it.
#include "shell/msg_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/message.h"
#include "shell/req_pack_queue.h"

namespace {

// A receiver that logs what it was offered and answers by a rule.
class Receiver : public ZMsgObj {
 public:
  Receiver(std::vector<std::string>& log, std::string name, std::function<int(sMsgInfo*)> onBroadcast = {})
      : log_(log), name_(std::move(name)), onBroadcast_(std::move(onBroadcast)) {}

  int OnBroadcastMsg(sMsgInfo* msg) override {
    log_.push_back(name_ + ":" + msg->strName);
    thread = std::this_thread::get_id();
    return onBroadcast_ ? onBroadcast_(msg) : 1;
  }
  void OnMsg(sMsgInfo* msg) override {
    log_.push_back(name_ + "@" + msg->strName);
    if (onMsg) onMsg(msg);
  }

  std::function<void(sMsgInfo*)> onMsg;
  std::thread::id thread;

 private:
  std::vector<std::string>& log_;
  std::string name_;
  std::function<int(sMsgInfo*)> onBroadcast_;
};

sMsgInfo Named(const std::string& name) {
  sMsgInfo msg;
  msg.strName = name;
  return msg;
}

// A message window on this thread that answers 3038 as the main frame does.
class MainWindow {
 public:
  MainWindow() {
    hwnd = win::CreateMessageWindow({"MsgStoreTestMain", "", nullptr, 0, 0},
                                    [](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                                      return msg == kMsgStoreMessage ? ZMsgObj::DispatchMsg(l, w) : 0;
                                    });
    ZMsgObj::SetMainWnd(hwnd);
  }
  ~MainWindow() {
    ZMsgObj::SetMainWnd(nullptr);
    win::DestroyWindow(hwnd);
  }
  HWND hwnd = nullptr;
};

class MsgStore : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ZMsgObj::ResetNumberingForTesting()) << "a receiver outlived an earlier case";
  }
};

TEST_F(MsgStore, NumbersReceiversAndTextsFrom100AndStoredMessagesFrom1) {
  std::vector<std::string> log;
  Receiver first(log, "a");
  Receiver second(log, "b");
  EXPECT_EQ(first.GetMsgId(), 100);
  EXPECT_EQ(second.GetMsgId(), 101);
  EXPECT_EQ(ZMsgObj::StoreMsg(Named("x")), 1u);
  EXPECT_EQ(ZMsgObj::StoreMsg(Named("y")), 2u);
  EXPECT_EQ(SaveCopyDataString("first"), 100);
  EXPECT_EQ(SaveCopyDataString("second"), 101);
  ZMsgObj::ClearMsgStore();
  sMsgInfo out;
  EXPECT_FALSE(ZMsgObj::TakeMsg(1, out));
}

TEST_F(MsgStore, BroadcastRunsInRegistrationOrderUntilOneConsumes) {
  struct Case {
    int consumer;  // index of the receiver that returns 0; -1 for none
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {0, {"r0:m"}},
      {1, {"r0:m", "r1:m"}},
      {2, {"r0:m", "r1:m", "r2:m"}},
      {-1, {"r0:m", "r1:m", "r2:m"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Receiver>> receivers;
    for (int i = 0; i < 3; ++i)
      receivers.push_back(std::make_unique<Receiver>(log, "r" + std::to_string(i),
                                                     [i, &c](sMsgInfo*) { return i == c.consumer ? 0 : 1; }));
    WPARAM id = ZMsgObj::StoreMsg(Named("m"));
    EXPECT_EQ(ZMsgObj::DispatchMsg(0, id), 0);
    EXPECT_EQ(log, c.expected) << "consumer " << c.consumer;
    log.clear();
    EXPECT_EQ(ZMsgObj::DispatchMsg(0, id), 0);  // taken already: nobody is called
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(MsgStore, WithoutAMainWindowSendMsgDeliversOnTheCallersThreadBeforeReturning) {
  ASSERT_EQ(ZMsgObj::GetMainWnd(), nullptr);
  std::vector<std::string> log;
  Receiver receiver(log, "r");
  std::thread::id sender;
  std::thread worker([&] {
    sender = std::this_thread::get_id();
    ZMsgObj::SendMsg(Named("early"));
  });
  worker.join();
  EXPECT_EQ(log, std::vector<std::string>{"r:early"});
  EXPECT_EQ(receiver.thread, sender);
}

// The worker's result lives on its stack and travels as nData1; the
// receiver reads it on the UI thread while the worker waits in SendMsg.
TEST_F(MsgStore, WithAMainWindowSendMsgDeliversOnTheUiThreadWhileTheSenderWaits) {
  MainWindow mainWindow;
  std::vector<std::string> log;
  std::vector<int> seenData;
  Receiver receiver(log, "r", [&](sMsgInfo* msg) {
    if (msg->strName != "result" || msg->nKey != 12) return 1;
    seenData = *reinterpret_cast<const std::vector<int>*>(msg->nData1);
    return 0;
  });
  std::atomic<bool> sent{false};
  std::thread worker([&] {
    std::vector<int> result = {3, 1, 4};
    sMsgInfo msg = Named("result");
    msg.nKey = 12;
    msg.nData1 = reinterpret_cast<std::uintptr_t>(&result);
    ZMsgObj::SendMsg(msg);
    sent = true;
  });
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return sent.load(); }, 20000));
  worker.join();
  EXPECT_EQ(seenData, (std::vector<int>{3, 1, 4}));
  EXPECT_EQ(receiver.thread, std::this_thread::get_id());
}

TEST_F(MsgStore, SendMsgToAMainWindowThatIsGoneDropsTheRecord) {
  HWND gone = win::CreateMessageWindow({"MsgStoreGone", "", nullptr, 0, 0},
                                       [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  win::DestroyWindow(gone);
  ZMsgObj::SetMainWnd(gone);
  ZMsgObj::SendMsg(Named("lost"));
  ZMsgObj::SetMainWnd(nullptr);
  WPARAM next = ZMsgObj::StoreMsg(Named("probe"));
  sMsgInfo out;
  EXPECT_FALSE(ZMsgObj::TakeMsg(next - 1, out));
  EXPECT_TRUE(ZMsgObj::TakeMsg(next, out));
}

TEST_F(MsgStore, AddressedDeliveryReachesOnlyItsReceiverAndStoresTheReplyAgain) {
  struct Case {
    const char* what;
    bool reply;
  };
  for (Case c : {Case{"no reply", false}, Case{"reply", true}}) {
    std::vector<std::string> log;
    Receiver other(log, "other");
    Receiver target(log, "target");
    target.onMsg = [&](sMsgInfo* msg) {
      msg->strText = "answered";
      msg->bReply = c.reply;
    };
    WPARAM id = ZMsgObj::StoreMsg(Named("ask"));
    LRESULT result = ZMsgObj::DispatchMsg(target.GetMsgId(), id);
    EXPECT_EQ(log, std::vector<std::string>{"target@ask"}) << c.what;
    sMsgInfo stored;
    if (c.reply) {
      ASSERT_GT(result, 0);
      ASSERT_TRUE(ZMsgObj::TakeMsg(static_cast<WPARAM>(result), stored));
      EXPECT_EQ(stored.strText, "answered");
      EXPECT_EQ(stored.strName, "ask");
    } else {
      EXPECT_EQ(result, 0);
    }
    EXPECT_FALSE(ZMsgObj::TakeMsg(id, stored)) << c.what;
  }
}

TEST_F(MsgStore, AddressedDeliveryToNoReceiverDoesNothing) {
  std::vector<std::string> log;
  Receiver present(log, "present");
  std::int32_t goneId;
  {
    Receiver gone(log, "gone");
    goneId = gone.GetMsgId();
  }
  for (LPARAM key : {LPARAM{goneId}, LPARAM{-5}, LPARAM{present.GetMsgId()} + (LPARAM{1} << 32)}) {
    WPARAM id = ZMsgObj::StoreMsg(Named("ask"));
    EXPECT_EQ(ZMsgObj::DispatchMsg(key, id), 0) << key;
    sMsgInfo out;
    EXPECT_FALSE(ZMsgObj::TakeMsg(id, out)) << key;  // taken, then dropped
  }
  EXPECT_TRUE(log.empty());
}

// During one broadcast: the first receiver destroys the second and makes a
// new one, the third destroys itself; the fourth still gets the record, the
// new one only the next record.
TEST_F(MsgStore, ReceiversMayCreateAndDestroyReceiversDuringABroadcast) {
  std::vector<std::string> log;
  std::unique_ptr<Receiver> second;
  std::unique_ptr<Receiver> third;
  std::unique_ptr<Receiver> made;
  Receiver first(log, "first", [&](sMsgInfo* msg) {
    if (msg->strName == "one") {
      second.reset();
      made = std::make_unique<Receiver>(log, "made");
    }
    return 1;
  });
  second = std::make_unique<Receiver>(log, "second");
  third = std::make_unique<Receiver>(log, "third", [&](sMsgInfo*) {
    third.reset();
    return 1;
  });
  Receiver fourth(log, "fourth");
  ZMsgObj::DispatchMsg(0, ZMsgObj::StoreMsg(Named("one")));
  EXPECT_EQ(log, (std::vector<std::string>{"first:one", "third:one", "fourth:one"}));
  log.clear();
  ZMsgObj::DispatchMsg(0, ZMsgObj::StoreMsg(Named("two")));
  EXPECT_EQ(log, (std::vector<std::string>{"first:two", "fourth:two", "made:two"}));
}

// A request handler delivers through the store while the UI thread stops its
// queue: the stop's join answers the send, so neither waits for the other.
TEST_F(MsgStore, AQueueHandlerSendingThroughTheStoreDoesNotBlockTheUiThreadsStop) {
  class Announcer : public CPackHandle {
   public:
    explicit Announcer(CReqPackQueue& queue) { queue.SetOwner(this); }
    void OnPackFinish(CReqPack* pack) override {
      started.set_value();
      sMsgInfo msg = Named("done");
      msg.nKey = static_cast<std::int32_t>(pack->nId);
      ZMsgObj::SendMsg(msg);
    }
    std::promise<void> started;
  };
  MainWindow mainWindow;
  std::vector<std::string> log;
  std::atomic<bool> stopping{false};
  bool deliveredDuringStop = false;
  Receiver receiver(log, "r", [&](sMsgInfo* msg) {
    deliveredDuringStop = stopping.load() && msg->nKey == 77;
    return 0;
  });
  CReqPackQueue queue;
  Announcer announcer(queue);
  auto started = announcer.started.get_future();
  ASSERT_TRUE(queue.StartWorkThread());
  ASSERT_TRUE(queue.PostReqPack(CReqPack(1, 77, 0)));
  started.wait();
  stopping = true;
  queue.StopWorkThread();
  EXPECT_TRUE(deliveredDuringStop);
  EXPECT_EQ(log, std::vector<std::string>{"r:done"});
}

TEST_F(MsgStore, CopyDataTextsAreTakenWithOrWithoutRemoval) {
  std::int32_t id = SaveCopyDataString("作业 1");
  std::int32_t other = SaveCopyDataString("");
  EXPECT_NE(id, other);
  EXPECT_EQ(TakeCopyDataString(id, false), "作业 1");
  EXPECT_EQ(TakeCopyDataString(id, true), "作业 1");
  EXPECT_EQ(TakeCopyDataString(id, true), "");
  EXPECT_EQ(TakeCopyDataString(other + 1000, false), "");
}

}  // namespace
