// Reading a JSON array of an answer into records. The records reach the
// caller's list only when every element read, so a malformed element adds
// nothing and the caller's list keeps what it held.
#pragma once

#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include <json/json.h>

#include "service/service_answer.h"

namespace webapi {

// read(element, record) fills one record and says whether the element was
// of the expected shape. False, appending nothing, when the value is no
// array or an element does not read.
template <typename Record, typename ReadElement>
bool AppendEachElement(const Json::Value& array, std::vector<Record>& out, ReadElement read) {
  if (!array.isArray()) return false;
  std::vector<Record> records;
  records.reserve(array.size());
  for (const Json::Value& element : array) {
    Record record;
    if (!read(element, record)) return false;
    records.push_back(std::move(record));
  }
  out.insert(out.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
  return true;
}

// The list answer of most read operations: a success under the rule whose
// "data" is an array of elements that all read.
template <typename Record, typename ReadElement>
bool ReadDataArray(std::string_view answer, std::vector<Record>& out, ReadElement read,
                   SuccessRule rule = SuccessRule::kRetErrcodeAndMsg) {
  ServiceAnswer reply = ServiceAnswer::Read(answer, rule);
  const Json::Value* data = reply.RequireData();
  return data && AppendEachElement(*data, out, read);
}

}  // namespace webapi
