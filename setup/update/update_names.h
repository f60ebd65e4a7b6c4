// Names that come from the server and become paths on our disk. A file
// list or a package address is outside input: a name that climbs out of
// its folder ("..\x"), starts at the root, or lands beside the install
// folder is refused before anything is downloaded or moved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace update {

// The parts of a FullPathName split at '\' and '/'; nothing when the name
// is absolute, or has an empty, "." or ".." part (or a NUL byte).
std::optional<std::vector<std::string>> SplitRelativeName(std::string_view name);

// base + '/' + the parts joined by '/', for a name whose first part is
// firstPart (exactly; empty accepts any first part). Nothing for a refused
// name.
std::optional<std::string> JoinBelow(const std::string& base, std::string_view name,
                                     std::string_view firstPart = {});

// A file name with no separator that is not "", "." or "..".
bool IsPlainFileName(std::string_view name);

// The part of an address after its last '/' or '\'.
std::string LastSegment(std::string_view url);

// The folder's own name and its parent, one trailing '/' ignored:
// "/opt/x/Brelo/" gives "Brelo" and "/opt/x".
std::string FolderName(std::string_view folder);
std::string ParentFolder(std::string_view folder);

}  // namespace update
