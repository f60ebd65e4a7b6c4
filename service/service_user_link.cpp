// The service's questions to the signed-in teacher; see service_user_link.h.
#include "service/service_user_link.h"

#include <atomic>

namespace webapi {
namespace {

// Shared by every thread that makes calls; it stays null until a link is installed.
std::atomic<ServiceUserLink*> g_link{nullptr};

}  // namespace

void SetServiceUserLink(ServiceUserLink* link) { g_link.store(link); }

// compare_exchange_strong clears the pointer only while it still equals link. If another link was
// installed since, expected receives that pointer and the stored one is left alone.
void RemoveServiceUserLink(ServiceUserLink* link) {
  ServiceUserLink* expected = link;
  g_link.compare_exchange_strong(expected, nullptr);
}

bool IsOffline() {
  // Loaded once into a local, so the null check and the call use the same pointer even if the link
  // changes meanwhile.
  ServiceUserLink* link = g_link.load();
  return link && link->IsOffline();
}

void NotifyTokenInvalid() {
  if (ServiceUserLink* link = g_link.load()) link->NotifyTokenInvalid();
}

std::int32_t SignedInUserId() {
  ServiceUserLink* link = g_link.load();
  return link ? link->SignedInUserId() : 0;
}

void SetBoundMobile(const std::string& mobile) {
  if (ServiceUserLink* link = g_link.load()) link->SetBoundMobile(mobile);
}

}  // namespace webapi
