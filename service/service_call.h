// A service call as most operations make it: the request line in the log,
// the answer from the service (or, offline, from the cache), the answer line
// in the log. Operations with log lines of their own call service_http.h
// and service_log.h directly.
#pragma once

#include <string>

#include "service/service_cache.h"
#include "service/service_log.h"

namespace webapi {

// GET with the offline road: offline nothing is sent and the cached answer
// (empty when there is none) is logged and returned instead.
std::string CachedGet(const std::string& url, const LogAction& log, const CacheEntry& entry);

// GET without a cache: sent whatever the offline state.
std::string LoggedGet(const std::string& url, const LogAction& log);

// POST; headers are extra "Name:value" lines or empty, a null body sends none.
std::string LoggedPost(const std::string& url, const LogAction& log, const std::string& headers,
                       const std::string* body);

}  // namespace webapi
