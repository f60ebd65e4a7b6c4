// Answer readers of the service state and subscription operations, apart
// from the requests so that tests and the answer fuzzer can feed them any
// body. A reader that fails leaves the caller's list or record as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "service/service_state_records.h"

namespace webapi {

// The service state of a list of users: every user of "data" is appended;
// each user with at least one active service also goes into activeByUser
// as its element of the answer in compact JSON, the first element of a
// user winning over later ones.
bool ReadServiceStateAnswer(std::string_view answer, std::vector<UserServiceState>& states,
                            std::map<std::int32_t, std::string>& activeByUser);

// The services the teacher may choose.
bool ReadVpaneServiceAnswer(std::string_view answer, std::vector<VpaneServiceRecord>& services);

// The current service: success is "msg" "success" alone; id, name, desc and
// logo are read, the period stays.
bool ReadSubscribeServiceAnswer(std::string_view answer, VpaneServiceRecord& service);

// A change of service: true when "ret", "errcode" and "msg" read and "data"
// is a number other than 0, whatever the codes say.
bool ReadSetSubscribeServiceAnswer(std::string_view answer);

}  // namespace webapi
