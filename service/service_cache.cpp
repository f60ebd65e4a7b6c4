// The per-user caches of read operations over the relation cache; see
// service_cache.h.
#include "service/service_cache.h"

#include "service/service_user_link.h"
#include "service/web_api_text.h"
#include "store/user_relation_db.h"

namespace webapi {

std::string LoadCachedAnswer(const CacheEntry& entry) {
  switch (entry.table) {
    case CacheTable::kSchoolList:
      return LoadSchoolListJson(entry.key);
    case CacheTable::kMyClassList:
      return LoadMyClassListJson(entry.key);
    case CacheTable::kStudentList:
      return LoadStudentListJson(entry.key);
    case CacheTable::kStudentInfo:
      return LoadStudentInfoJson(entry.key);
    case CacheTable::kClassInfo:
      return LoadClassInfoJson(entry.key);
  }
  return {};
}

void RememberAnswer(const CacheEntry& entry, std::string_view answer) {
  if (IsOffline()) return;
  // The cache holds text, so bytes that are not UTF-8 are mended first.
  std::string text = Utf8JsonToWString(answer);
  switch (entry.table) {
    case CacheTable::kSchoolList:
      SaveSchoolListJson(entry.key, text);
      break;
    case CacheTable::kMyClassList:
      SaveMyClassListJson(entry.key, text);
      break;
    case CacheTable::kStudentList:
      SaveStudentListJson(entry.key, text);
      break;
    case CacheTable::kStudentInfo:
      SaveStudentInfoJson(entry.key, text);
      break;
    case CacheTable::kClassInfo:
      SaveClassInfoJson(entry.key, text);
      break;
  }
}

}  // namespace webapi
