// The per-user caches of read operations. Online, a call's answer comes
// from the service and, once accepted, replaces the cached copy in the
// teacher's relation cache ("userrelation.db"); offline, nothing is sent and
// the cached copy is the answer (service_call.h, CachedGet).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace webapi {

// The caches that hold one answer per key.
enum class CacheTable { kSchoolList, kMyClassList, kStudentList, kStudentInfo, kClassInfo };

struct CacheEntry {
  CacheTable table;
  std::int32_t key;  // the teacher's, a class's or a student's id, as the table says
};

std::string LoadCachedAnswer(const CacheEntry& entry);
// Does nothing offline: offline answers came from the cache in the first place.
void RememberAnswer(const CacheEntry& entry, std::string_view answer);

}  // namespace webapi
