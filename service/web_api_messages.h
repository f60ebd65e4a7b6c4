// Answer readers of the site-message operations, apart from the requests so
// that tests and the answer fuzzer can feed them any body.
#pragma once

#include <cstdint>
#include <string_view>

#include "service/site_message_record.h"

namespace webapi {

// The message type of the teacher's site messages; the only one asked for.
inline constexpr std::int32_t kSiteMessageType = 30;
// Messages per page; the page asks for this many whatever its caller wants.
inline constexpr std::int32_t kSiteMessagePageSize = 10;

// One page of messages. On success "data" must be there; its four numbers
// are set as soon as they read (a null "data" sets them to 0), then the
// messages of "pageList" are appended when every element reads. A missing,
// null or empty "pageList" appends nothing and is still a success.
bool ReadMsgsByTypeAnswer(std::string_view answer, SiteMessageList& page);

// The number of unread messages: "data" as an integer (null reads as 0).
// The count is left alone on failure.
bool ReadNoReadMsgCountAnswer(std::string_view answer, std::int32_t& count);

// The convention's success; "data" is not needed.
bool ReadSetMsgReadAnswer(std::string_view answer);

}  // namespace webapi
