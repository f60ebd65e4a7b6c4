// Answer readers of the class, school and relation operations, apart from
// the requests so that tests and the answer fuzzer can feed them any body.
#pragma once

#include <string_view>
#include <vector>

#include "service/class_record.h"

namespace webapi {

// The class list: true when the answer is a success whose "data" is an
// array of class objects that all read; the classes of type 1 and 6 are then
// appended. A null "data" or any malformed element appends nothing.
bool ReadMyClassesAnswer(std::string_view answer, std::vector<ClassRecord>& classes);

}  // namespace webapi
