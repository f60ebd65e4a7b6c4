#include "check/result_records.h"

#include <cstdio>

#include "service/work_info_record.h"

namespace {

const char* ModeFormat(const WorkInfo4& item) {
  const bool words = item.resourceType == kWordReadingResourceType;
  switch (item.speekingtype) {
    case 1:
      return words ? "[单词跟读/%ld次]" : "[逐句跟读/%ld次]";
    case 2:
      return words ? "[单词通读/%ld次]" : "[独立通读/%ld次]";
    case 3:
      return words ? nullptr : "[选段背诵/%ld次]";
    default:
      return nullptr;
  }
}

}  // namespace

std::string FollowReadModeTitle(const WorkInfo4& item) {
  const char* format = ModeFormat(item);
  if (!format) return {};
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<long>(item.readtimes));
  return text;
}
