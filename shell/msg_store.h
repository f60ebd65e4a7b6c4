// The message store: workers describe a result as a record (sMsgInfo) and
// hand it over with ZMsgObj::SendMsg; the record is stored under an id and
// message 3038 (0xBDE) is sent to the main window, whose procedure calls
// ZMsgObj::DispatchMsg on the UI thread. There every registered receiver
// (ZMsgObj) is offered the record in registration order until one consumes
// it, or one addressed receiver gets it. Before the main window exists a
// record is broadcast at once on the sending thread.
//
// Receivers are called without any lock held, so a receiver may create or
// destroy receivers (itself too) during a delivery. A receiver is destroyed
// on the thread that delivers to it, or while no delivery runs.
//
// Also here: the copy-data text registry, which carries texts across posted
// messages by number.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

inline constexpr UINT kMsgStoreMessage = 0xBDE;  // 3038: wParam stored id, lParam receiver id or 0

struct sMsgInfo {
  std::int32_t nKind = 0;
  std::string strName;   // receivers compare it exactly
  std::string strParam;
  std::int32_t nKey = 0;        // the key of the receiver meant, e.g. a class id
  std::uintptr_t nData1 = 0;    // a number or a pointer to the sender's data, valid during delivery
  std::int32_t nData2 = 0;
  std::string strText;
  std::int32_t bReply = 0;  // set by an addressed receiver to have the record stored again
};

class ZMsgObj {
 public:
  // Registers the object under the next id (100, 101, ...).
  ZMsgObj();
  virtual ~ZMsgObj();
  ZMsgObj(const ZMsgObj&) = delete;
  ZMsgObj& operator=(const ZMsgObj&) = delete;

  // Addressed delivery.
  virtual void OnMsg(sMsgInfo* msg);
  // Broadcast delivery: 0 consumes the record, non-zero passes it on.
  virtual int OnBroadcastMsg(sMsgInfo* msg);

  std::int32_t GetMsgId() const { return nMsgId; }

  // Any thread. With a main window: stores the record and sends 3038 to the
  // main window, returning once the UI thread has dispatched it (a record
  // the window cannot take is dropped again). Without: broadcasts at once.
  static void SendMsg(const sMsgInfo& msg);
  // Ids from 1 up.
  static WPARAM StoreMsg(const sMsgInfo& msg);
  static bool TakeMsg(WPARAM id, sMsgInfo& out);
  // The main window's answer to 3038: key 0 broadcasts, otherwise the
  // receiver registered under that id gets the record; when it sets bReply
  // the record is stored again and the new id is returned. 0 otherwise.
  static LRESULT DispatchMsg(LPARAM key, WPARAM id);
  static void ClearMsgStore();
  // Tests only: empties the store and numbers receivers, records and
  // copy-data texts from the start again. Refused (false) while a receiver
  // is registered, whose id could then be handed out twice.
  static bool ResetNumberingForTesting();

  // The window that receives 3038; set once the main window exists.
  static void SetMainWnd(HWND hwnd);
  static HWND GetMainWnd();

 private:
  static void Broadcast(sMsgInfo& msg);

  const std::int32_t nMsgId;
};

// Stores a copy of the text under the next id (100, 101, ...).
std::int32_t SaveCopyDataString(const std::string& text);
// The text stored under id, or empty when there is none; removed with remove.
std::string TakeCopyDataString(std::int32_t id, bool remove);
