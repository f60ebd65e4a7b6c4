// Names that come from the server and become paths on our disk. A file
// list or a package address is outside input: a name that climbs out of
// its folder ("..\x"), starts at the root, lands beside the install
// folder, or holds a control character (a newline would split the lists
// that name installed files one a line) is refused before anything is
// downloaded or moved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace update {

// The parts of a FullPathName split at '\' and '/'; nothing when the name
// is absolute, has an empty, "." or ".." part, or a control character
// (U+0000 to U+001F, U+007F).
std::optional<std::vector<std::string>> SplitRelativeName(std::string_view name);

// base + '/' + the parts joined by '/', for a name whose first part is
// firstPart (exactly; empty accepts any first part). Nothing for a refused
// name.
std::optional<std::string> JoinBelow(const std::string& base, std::string_view name,
                                     std::string_view firstPart = {});

// A file name with no separator and no control character that is not "",
// "." or "..".
bool IsPlainFileName(std::string_view name);

// Whether the text holds U+0000 to U+001F or U+007F.
bool HasControlCharacter(std::string_view text);
// Outside text for a log line: each control character as "%XX", so a name
// cannot end the line or start a forged one.
std::string ShownText(std::string_view text);

// The part of an address after its last '/' or '\'.
std::string LastSegment(std::string_view url);

// The folder's own name and its parent, one trailing '/' ignored:
// "/opt/x/Brelo/" gives "Brelo" and "/opt/x".
std::string FolderName(std::string_view folder);
std::string ParentFolder(std::string_view folder);

}  // namespace update
