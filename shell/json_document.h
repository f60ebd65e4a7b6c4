// Whole JSON documents that the program or its peers write (stored records,
// packages, hand-off files, the brand record): read strictly, so a file cut
// short or followed by junk is refused rather than half used.
#pragma once

#include <optional>
#include <string_view>

#include <json/value.h>

// The root value; nothing when the text is not one JSON document (comments,
// text after the root, nesting beyond the reader's limit all refuse it).
std::optional<Json::Value> ParseJsonDocument(std::string_view text);
