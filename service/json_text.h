// JSON in and out of the service client: answers are read with jsoncpp's
// lenient reader (any value at the top level, comments allowed), request
// bodies and cached texts are written compactly: no blanks or line breaks,
// object members in ascending byte order of their keys, texts as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <json/json.h>

namespace webapi {

// The parsed document, or nothing when the text is not JSON (also when it
// nests deeper than the reader allows).
std::optional<Json::Value> ParseJsonText(std::string_view text);

// The compact form of a request body or a cached answer.
std::string CompactJson(const Json::Value& value);

}  // namespace webapi
