// The host window's command protocol without the window: which action a
// block's command or a private message stands for, how a WM_COPYDATA
// payload becomes a block, and how command 10012 starts its program.
// Pure apart from StartProgram.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "browser/components/public/host_command_block.h"
#include "platform/win/types.h"

namespace tasklane {

enum class HostAction {
  kNone,
  kOpenPage,        // text1 address, text2 extra text
  kClosePage,       // text1 item identifier
  kShrinkPage,      // text1 item identifier, number pixels
  kLoading,         // text1 item identifier
  kLoaded,          // text1 item identifier
  kPassOn,          // text1, text2 to the page manager
  kRunProgram,      // text1 program, text2 parameters
  kForwardAddress,  // text1 address, to the selected page as command 10015
  kTitle,           // no effect
};

// The action of a block's command number; kNone for every command that
// has no effect (10002 to 10005, 10008, 10015 and any unknown one).
HostAction ActionOfCommand(std::int32_t command);

// The action of a private message whose lParam is a block; kNone for
// messages that carry no block.
HostAction ActionOfBlockMessage(UINT msg);

// Every message number whose lParam points to a block.
const std::vector<UINT>& BlockMessages();

// The block a WM_COPYDATA payload carries: exactly kBlockSize bytes whose
// texts each end inside their field. nullopt for a null payload, any
// other size, or a block the codec refuses; never reads past cbData.
std::optional<hostcmd::HostCommandBlock> ReadCopyData(const COPYDATASTRUCT* data);

// The argument vector of command 10012: the program, then its parameters
// split as a Windows command line would split them. No shell ever sees
// them, so ";" or "$(x)" stay literal words.
std::vector<std::string> ProgramArguments(const std::string& program, const std::string& parameters);

// Starts the program without waiting for it; false when it could not be
// started (the host does not look at this).
bool StartProgram(const std::string& program, const std::string& parameters);

}  // namespace tasklane
