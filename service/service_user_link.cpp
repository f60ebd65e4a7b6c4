// The service client's questions to the user object; see service_user_link.h.
#include "service/service_user_link.h"

#include "userdata/user_obj.h"

namespace webapi {

bool IsOffline() { return GetUserObj().IsOffline() != 0; }

void NotifyTokenInvalid() { GetUserObj().NotifyTokenInvalid(); }

std::int32_t SignedInUserId() { return GetUserObj().GetUserId(); }

}  // namespace webapi
