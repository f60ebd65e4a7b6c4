// What the service client asks of the signed-in user object, in one place:
// whether the program works offline (asked at the moment of every call),
// the announcement of a refused token, and whose caches the answers key.
#pragma once

#include <cstdint>

namespace webapi {

// The program runs from a removable drive or the teacher signed in offline.
bool IsOffline();
// Message 2060 to every registered window, each answered before this returns.
void NotifyTokenInvalid();
// The signed-in teacher's user id, the key of the per-teacher caches.
std::int32_t SignedInUserId();

}  // namespace webapi
