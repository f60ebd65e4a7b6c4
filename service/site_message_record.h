// Site messages the service keeps for the teacher, as one answered page of
// the message list gives them. The page record belongs to the site-message
// page; the client only sets its numbers and appends to its messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SiteMessageRecord {
  std::int32_t msgId = 0;
  std::string title;
  std::int32_t brandId = 0;
  std::int32_t msgType = 0;
  std::int32_t senderId = 0;
  std::string senderName;
  std::string msgIntr;      // the short introduction
  std::string publishDate;  // as the service writes it
  std::int32_t msgStatus = 0;
  std::string imgUrl;       // empty: the message has no picture
  std::string content;      // the message body

  bool operator==(const SiteMessageRecord&) const = default;
};

struct SiteMessageList {
  std::int32_t page = 0;
  std::uint32_t pageSize = 0;
  std::int32_t pageCount = 0;
  std::int32_t totalCount = 0;
  std::vector<SiteMessageRecord> messages;

  bool operator==(const SiteMessageList&) const = default;
};
