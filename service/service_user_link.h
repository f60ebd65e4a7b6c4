// What the service client asks of the signed-in teacher, in one place:
// whether the program works offline (asked at the moment of every call),
// the announcement of a refused token, whose caches the answers key, and the
// phone the service reports bound to the account.
//
// The user object that knows all this sits above the service, so the
// service only declares the questions; the user object installs itself as
// the answer, and the service's own tests install a fake
// (service/tests/fake_user_link.h).
#pragma once

#include <cstdint>
#include <string>

namespace webapi {

class ServiceUserLink {
 public:
  virtual ~ServiceUserLink() = default;

  // The program runs from a removable drive or the teacher signed in offline.
  virtual bool IsOffline() const = 0;
  // Message 2060 to every registered window, each answered before this
  // returns; called on the thread of the refused call.
  virtual void NotifyTokenInvalid() = 0;
  // The signed-in teacher's user id, the key of the per-teacher caches.
  virtual std::int32_t SignedInUserId() const = 0;
  virtual void SetBoundMobile(const std::string& mobile) = 0;
};

// Calls come from workers as well as the UI thread, so the link is held in
// an atomic pointer: install it before the first call and uninstall it
// after the last, while the object is still whole.
void SetServiceUserLink(ServiceUserLink* link);
// Uninstalls link only while it is the installed one, so an object that
// ends never takes away a link installed after it.
void RemoveServiceUserLink(ServiceUserLink* link);

// The service's questions, answered by the installed link. Without one
// (before the user object is made, or in a program without one) the
// answers are: online, nobody to notify, user 0, and the phone is dropped.
bool IsOffline();
void NotifyTokenInvalid();
std::int32_t SignedInUserId();
void SetBoundMobile(const std::string& mobile);

}  // namespace webapi
