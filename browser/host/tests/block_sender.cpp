// A program that plays another process talking to the host window:
//   tasklane_block_sender <window> <result file> <op>...
// <window> is the host window's handle as a decimal number. Ops:
//   block <command> <text1> <text2> <number>   a whole block by WM_COPYDATA
//   size <bytes>       the first bytes of an open-page block (or more: zeros)
//   unterminated       an open-page block whose text1 fills its field
//   post <message>     a message with a pointer-like lParam, posted
//   send <message>     the same, sent
// One line per op goes to the result file: "answered <result>" for a send
// the window answered, "refused" for one it did not, "posted" or
// "not posted". Exit 0, or 2 for a bad command line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/components/public/host_command_block.h"
#include "platform/win/message.h"

namespace {

constexpr LPARAM kForeignPointer = 0x7f0000001000;

std::string SendCopy(HWND window, const std::string& bytes) {
  COPYDATASTRUCT data;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.data();
  LRESULT result = 0;
  if (!win::SendMessageTimeout(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), 0, 10000, &result)) {
    return "refused";
  }
  return "answered " + std::to_string(result);
}

std::string OpenPageBlock() {
  hostcmd::HostCommandBlock block;
  block.command = hostcmd::kCommandOpenPage;
  block.text1 = "http://sender.example/";
  return hostcmd::Encode(block).value_or(std::string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[1], nullptr, 10)));
  FILE* out = std::fopen(argv[2], "w");
  if (!out) return 2;
  std::vector<std::string> args(argv + 3, argv + argc);
  int status = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& op = args[i];
    std::string line;
    if (op == "block" && i + 4 < args.size()) {
      hostcmd::HostCommandBlock block;
      block.command = static_cast<std::int32_t>(std::strtol(args[i + 1].c_str(), nullptr, 10));
      block.text1 = args[i + 2];
      block.text2 = args[i + 3];
      block.number = static_cast<std::int32_t>(std::strtol(args[i + 4].c_str(), nullptr, 10));
      i += 4;
      auto bytes = hostcmd::Encode(block);
      line = bytes ? SendCopy(window, *bytes) : "unencodable";
    } else if (op == "size" && i + 1 < args.size()) {
      std::string bytes = OpenPageBlock();
      bytes.resize(std::strtoul(args[++i].c_str(), nullptr, 10), '\0');
      line = SendCopy(window, bytes);
    } else if (op == "unterminated") {
      std::string bytes = OpenPageBlock();
      for (std::size_t unit = 0; unit < hostcmd::kTextUnits; ++unit) bytes[4 + 2 * unit] = 'x';
      line = SendCopy(window, bytes);
    } else if (op == "post" && i + 1 < args.size()) {
      UINT msg = static_cast<UINT>(std::strtoul(args[++i].c_str(), nullptr, 10));
      line = win::PostMessage(window, msg, 0, kForeignPointer) ? "posted" : "not posted";
    } else if (op == "send" && i + 1 < args.size()) {
      UINT msg = static_cast<UINT>(std::strtoul(args[++i].c_str(), nullptr, 10));
      LRESULT result = 0;
      line = win::SendMessageTimeout(window, msg, 0, kForeignPointer, 0, 10000, &result)
                 ? "answered " + std::to_string(result)
                 : "refused";
    } else {
      status = 2;
      break;
    }
    std::fprintf(out, "%s\n", line.c_str());
  }
  std::fclose(out);
  return status;
}
