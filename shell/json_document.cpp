#include "shell/json_document.h"

#include <exception>
#include <memory>

#include <json/reader.h>

std::optional<Json::Value> ParseJsonDocument(std::string_view text) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = false;
  builder["failIfExtra"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  try {
    // The reader throws, rather than reports, nesting beyond its depth limit.
    if (reader->parse(text.data(), text.data() + text.size(), &root, nullptr)) return root;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}
