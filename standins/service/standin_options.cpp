// Command-line parsing of the stand-in service; see standin_options.h.
#include "standins/service/standin_options.h"

#include <charconv>

namespace standin {
namespace {

// The whole text must be a decimal number from 0 to 65535; "", "-1", "80x" and "70000" give
// nothing.
std::optional<int> ParsePort(const std::string& text) {
  int port = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::optional<StandinOptions> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  StandinOptions options;
  // The reason is stored only when the caller passed an error pointer.
  auto fail = [&](std::string reason) -> std::optional<StandinOptions> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  // A repeated flag is allowed; its last value wins.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    bool takesValue = flag == "--data" || flag == "--port" || flag == "--bind";
    // Checked before the value is read, so a flag in the last position never reads past the end.
    if (takesValue && i + 1 >= args.size()) return fail(flag + " needs a value");
    if (flag == "--data") {
      // ++i consumes the value, so it is never read as a flag itself, even when it starts with
      // "--".
      options.dataFolder = args[++i];
    } else if (flag == "--port") {
      std::optional<int> port = ParsePort(args[++i]);
      if (!port) return fail("--port takes a number from 0 to 65535");
      options.port = *port;
    } else if (flag == "--bind") {
      options.bindAddress = args[++i];
    } else if (flag == "--test-control") {
      options.testControl = true;
    } else if (flag == "--log-requests") {
      options.logRequests = true;
    } else if (flag == "--exit-with-parent") {
      options.exitWithParent = true;
    } else {
      return fail("unknown argument " + flag);
    }
  }
  // Checked after the loop, so --data may come anywhere; an explicitly empty value is refused as
  // well.
  if (options.dataFolder.empty()) return fail("--data DIR is required");
  return options;
}

}  // namespace standin
