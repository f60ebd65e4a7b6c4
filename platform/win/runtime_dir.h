// The per-user private folder in $XDG_RUNTIME_DIR that holds the sockets of
// message windows, the window directory and the lock files of named objects.
#pragma once

#include <optional>
#include <string>

namespace win {

// "$XDG_RUNTIME_DIR/brelo-win" (or "/tmp/brelo-win-<uid>" without one),
// created 0700 on first use. Refuses a folder that is a link, belongs to
// another user or is open to others: returns empty then.
std::string RuntimeDir();

// A sub-folder of RuntimeDir(), created 0700; empty on failure.
std::string RuntimeSubDir(const std::string& name);

// Turns the name of a named object into a safe file name. The "Global\" and
// "Local\" prefixes share the per-user folder. Refused (nullopt): an empty
// name, a name with '/', "..", a control character or more than 200 bytes.
// Other bytes outside [A-Za-z0-9_-] are written as %XX, so distinct names
// stay distinct and no name can leave its folder.
std::optional<std::string> EscapeObjectName(const std::string& name);

}  // namespace win
