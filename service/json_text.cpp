// jsoncpp reader and writer settings of the service client; see json_text.h.
#include "service/json_text.h"

#include <exception>
#include <memory>

namespace webapi {
namespace {

// Deep enough for any answer the service sends, shallow enough that a
// hostile one cannot exhaust the stack of a worker thread.
constexpr int kNestingLimit = 256;

const Json::CharReaderBuilder& ReaderSettings() {
  static const Json::CharReaderBuilder builder = [] {
    Json::CharReaderBuilder settings;
    settings["stackLimit"] = kNestingLimit;
    return settings;
  }();
  return builder;
}

const Json::StreamWriterBuilder& WriterSettings() {
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder settings;
    settings["indentation"] = "";
    settings["emitUTF8"] = true;
    return settings;
  }();
  return builder;
}

}  // namespace

std::optional<Json::Value> ParseJsonText(std::string_view text) {
  std::unique_ptr<Json::CharReader> reader(ReaderSettings().newCharReader());
  Json::Value root;
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return root;
}

std::string CompactJson(const Json::Value& value) { return Json::writeString(WriterSettings(), value); }

}  // namespace webapi
