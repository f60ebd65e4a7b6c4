// Events with the Windows shape: auto-reset or manual-reset, Set, Reset and
// Wait with a time-out, named (shared by the processes of one user) or not.
//
// A named event is a FIFO in RuntimeSubDir("event") that every handle opens
// for reading and writing: a pending byte means "signalled". The kernel drops
// the bytes when the last handle closes, so an event lives exactly as long as
// its handles, as on Windows. Handles find each other by the lock protocol of
// named mutexes (see named_mutex.h); the first handle fixes the reset mode,
// which the FIFO keeps in its owner-execute bit for later handles. An unnamed
// event is an eventfd.
#pragma once

#include <memory>
#include <string>

#include "platform/win/types.h"

namespace win {

class NamedEvent {
 public:
  // CreateEvent: opens the event, making it (with this reset mode and
  // initial state) when no handle to it is open anywhere; otherwise the
  // existing event keeps its mode and state and AlreadyExisted() is true.
  static NamedEvent Create(const std::string& name, bool manualReset, bool initialState);
  // OpenEvent: only an event that some handle keeps open (else ENOENT).
  static NamedEvent Open(const std::string& name);
  // An event of this process only.
  static NamedEvent CreateUnnamed(bool manualReset, bool initialState);

  NamedEvent();
  ~NamedEvent();
  NamedEvent(NamedEvent&& other) noexcept;
  NamedEvent& operator=(NamedEvent&& other) noexcept;
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  bool IsValid() const;
  // Why Create or Open failed: EINVAL for a name EscapeObjectName refuses,
  // ENOENT from Open for an event nobody holds, EACCES without a usable
  // runtime folder, or the errno of the FIFO.
  int Error() const;
  bool AlreadyExisted() const;
  bool IsManualReset() const;

  // Signals the event; setting a signalled event changes nothing.
  bool Set();
  // Makes it non-signalled.
  bool Reset();
  // WAIT_OBJECT_0 once signalled (an auto-reset event is reset by the wait
  // that gets it, so one Set releases one wait), WAIT_TIMEOUT after timeoutMs
  // (INFINITE: no limit), WAIT_FAILED when not valid.
  DWORD Wait(DWORD timeoutMs = INFINITE);

  // Readable while signalled, for polling beside a message queue; for an
  // auto-reset event follow readiness with Wait(0), which may lose the race
  // to another waiter and time out. -1 when not valid.
  int PollFd() const;

 private:
  enum class Kind { kFifo, kEventFd };
  NamedEvent(int fd, Kind kind, bool manualReset);
  explicit NamedEvent(int error);
  void Close();
  bool Consume();

  int fd_ = -1;
  Kind kind_ = Kind::kFifo;
  bool manualReset_ = false;
  bool existed_ = false;
  int error_ = 0;
};

}  // namespace win
