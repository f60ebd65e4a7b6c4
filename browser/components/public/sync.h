// Objects that own one named kernel object of platform/win for their whole
// life: an event (EventObject) and a mutex that is locked and unlocked
// (MutexLock). Destroying one closes its handle; the object itself lives on
// while another handle, in this process or another, keeps it open.
//
// Closing is not releasing: a MutexLock destroyed while locked does not call
// Unlock. A named mutex is a lock file whose lock the kernel drops with the
// descriptor, so the next waiter gets it at once and is not told that the
// owner left without unlocking (there is no "abandoned" state). Whatever the
// owner was guarding may then be half done; unlocking stays the owner's duty.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/win/named_event.h"
#include "platform/win/named_mutex.h"
#include "platform/win/types.h"

namespace Sync {

// Owns one kernel object; here that object is always an event, the only
// kind that derives from it.
class SyncObjectBase {
 public:
  SyncObjectBase() = default;
  explicit SyncObjectBase(win::NamedEvent handle);
  virtual ~SyncObjectBase();
  SyncObjectBase(SyncObjectBase&&) noexcept = default;
  SyncObjectBase& operator=(SyncObjectBase&&) noexcept = default;

  // False when creating the object failed (Error() tells why).
  bool IsValid() const;
  int Error() const;
  // For waiting on and signalling the object.
  win::NamedEvent& Handle();

 protected:
  win::NamedEvent handle_;
};

class EventObject : public SyncObjectBase {
 public:
  using SyncObjectBase::SyncObjectBase;
};

class AbstractLock {
 public:
  AbstractLock() = default;
  virtual ~AbstractLock();
  AbstractLock(const AbstractLock&) = delete;
  AbstractLock& operator=(const AbstractLock&) = delete;

  virtual bool Lock() = 0;
  virtual bool Unlock() = 0;
};

// A mutex that the same thread may lock again (each Lock needs an Unlock).
// Named: shared by every process of the user that names it (see
// win::NamedMutex). An empty name, as on Windows, makes one of this process
// only.
class MutexLock : public AbstractLock {
 public:
  // Created, not owned. Check IsValid(): a name that cannot be a mutex, or
  // a runtime folder we cannot use, leaves the lock without a handle, and
  // then Lock and Unlock fail.
  explicit MutexLock(const std::string& name = "");
  ~MutexLock() override;

  bool IsValid() const;
  // The errno value of a failed creation, else 0.
  int Error() const;
  // Whether the named mutex was already open somewhere.
  bool AlreadyExisted() const;

  // Waits without a time limit; true once this thread owns the mutex.
  bool Lock() override;
  // True when this thread owned it.
  bool Unlock() override;

 private:
  class LocalMutex;
  std::optional<win::NamedMutex> named_;
  std::unique_ptr<LocalMutex> local_;
};

}  // namespace Sync
