// Named mutexes shared by the processes of one user, with the Windows
// behaviour the program relies on (single-instance marks, engine locks).
//
// A mutex is a lock file in RuntimeSubDir("mutex"), named by
// EscapeObjectName. Locks are open-file-description locks, so the kernel
// drops them when a holder's descriptor closes or its process dies, and two
// handles in one process see each other like handles in two processes.
// Every open handle read-locks byte 0: "a handle is open somewhere" is
// "byte 0 cannot be write-locked". The owner write-locks byte 1. Files stay
// in the folder; a file that nobody locks is a mutex that does not exist.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/win/types.h"

namespace win {

class NamedMutex {
 public:
  // CreateMutex: opens the mutex, making it when no handle to it is open
  // anywhere (this process included); AlreadyExisted() tells which. As on
  // Windows, initialOwner gives ownership only of a mutex this call made.
  static NamedMutex Create(const std::string& name, bool initialOwner);
  // OpenMutex: only a mutex that some handle keeps open (else ENOENT).
  static NamedMutex Open(const std::string& name);
  // Whether some handle to the mutex is open anywhere. Opens nothing.
  static bool Exists(const std::string& name);

  NamedMutex();
  ~NamedMutex();
  NamedMutex(NamedMutex&& other) noexcept;
  NamedMutex& operator=(NamedMutex&& other) noexcept;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  bool IsValid() const;
  // Why Create or Open failed: EINVAL for a name EscapeObjectName refuses,
  // ENOENT from Open for a mutex nobody holds, EACCES without a usable
  // runtime folder, or the errno of the lock file.
  int Error() const;
  bool AlreadyExisted() const;

  // Takes ownership: WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED when not
  // valid. The owning thread may lock again (each Lock needs an Unlock);
  // other threads using this same handle wait like other processes do.
  // Closing the handle gives ownership up.
  DWORD Lock(DWORD timeoutMs = INFINITE);
  // Gives ownership up; false unless the calling thread owns the mutex.
  bool Unlock();

 private:
  struct State;
  explicit NamedMutex(int error);
  void Release();

  std::unique_ptr<State> state_;
  int error_ = 0;
  bool existed_ = false;
};

namespace detail {

// The handle protocol on byte 0, shared with named events. Joins the handles
// of the object whose file is open as fd: first tells whether no other
// handle was open; prepareFirst then ran while no other handle can join
// (it returns 0 or an errno value). Returns 0 or an errno value.
int JoinObjectHandles(int fd, bool& first, const std::function<int(int fd)>& prepareFirst);

// Joins the handles of an object only while some other handle keeps it
// open: 0, ENOENT when none does, or an errno value.
int JoinExistingObjectHandles(int fd);

// Whether a handle other than fd itself keeps the object open.
bool ObjectHasHandles(int fd);

}  // namespace detail

}  // namespace win
