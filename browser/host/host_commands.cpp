/*
 * Maps block command numbers and private message numbers to host actions, checks WM_COPYDATA
 * payloads before decoding them, and starts programs from an argument vector. The host window uses
 * ActionOfCommand for blocks that arrive through WM_COPYDATA and ActionOfBlockMessage for blocks
 * passed as message pointers. BlockMessages lists every message whose lParam is a block, so
 * DeclareHostPointerMessages can declare them all at once.
 */
#include "browser/host/host_commands.h"

#include "browser/host/pelio_browser.h"
#include "platform/win/command_line.h"
#include "platform/win/message.h"
#include "platform/win/process.h"

namespace tasklane {

HostAction ActionOfCommand(std::int32_t command) {
  switch (command) {
    case 10001:
    case 11051:
      return HostAction::kOpenPage;
    case 10006:
    case 10013:
    case 11046:
      return HostAction::kClosePage;
    case 10007:
      return HostAction::kShrinkPage;
    case 10009:
      return HostAction::kLoading;
    case 10010:
      return HostAction::kLoaded;
    case 10011:
      return HostAction::kPassOn;
    case 10012:
      return HostAction::kRunProgram;
    case hostcmd::kCommandForwardAddress:
      return HostAction::kForwardAddress;
    default:
      return HostAction::kNone;
  }
}

HostAction ActionOfBlockMessage(UINT msg) {
  switch (msg) {
    case kMsgClosePage:
    case kMsgClosePage2:
      return HostAction::kClosePage;
    case kMsgTitle:
      return HostAction::kTitle;
    case kMsgShrinkPage:
      return HostAction::kShrinkPage;
    case kMsgLoading:
      return HostAction::kLoading;
    case kMsgLoaded:
      return HostAction::kLoaded;
    case kMsgOpenPage:
      return HostAction::kOpenPage;
    case kMsgForwardAddress:
      return HostAction::kForwardAddress;
    default:
      return HostAction::kNone;
  }
}

const std::vector<UINT>& BlockMessages() {
  // kMsgCopiedBlock is listed even though ActionOfBlockMessage gives kNone for it; the window
  // handles it separately, but its lParam is still a block pointer.
  static const std::vector<UINT> messages = {kMsgClosePage,  kMsgTitle,       kMsgShrinkPage,
                                             kMsgLoading,    kMsgLoaded,      kMsgClosePage2,
                                             kMsgCopiedBlock, kMsgOpenPage,   kMsgForwardAddress};
  return messages;
}

void DeclareHostPointerMessages() {
  for (UINT msg : BlockMessages()) win::DeclarePointerMessage(msg);
}

std::optional<hostcmd::HostCommandBlock> ReadCopyData(const COPYDATASTRUCT* data) {
  // The size check comes first, so the decoder only ever sees exactly kBlockSize bytes.
  if (!data || !data->lpData || data->cbData != hostcmd::kBlockSize) return std::nullopt;
  return hostcmd::Decode(data->lpData, data->cbData);
}

std::vector<std::string> ProgramArguments(const std::string& program, const std::string& parameters) {
  // The program stays argv[0] as given and is not split, so a path containing spaces remains one
  // word.
  std::vector<std::string> argv{program};
  for (std::string& word : win::SplitArgumentText(parameters)) argv.push_back(std::move(word));
  return argv;
}

bool StartProgram(const std::string& program, const std::string& parameters) {
  if (program.empty()) return false;
  // The handle goes at once: the host never waits for what it starts.
  return win::Process::Start(ProgramArguments(program, parameters)).IsValid();
}

}  // namespace tasklane
