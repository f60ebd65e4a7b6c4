// Where the installer puts the product: the default root, the folder made
// from what the teacher typed, and whether that folder can take the payload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace install {

// $XDG_DATA_HOME, else ~/.local/share; no trailing '/'.
std::string GetDefaultInstallRoot();

// The edit's text made an install folder: "~" or "~/..." is the home
// folder, the path is cleaned lexically ("/x/../y" is "/y") and the project
// name is appended. nullopt for an empty or relative text.
std::optional<std::string> InstallFolderFromEdit(std::string_view text, std::string_view projectName);

// Empty when folder holds no "=" or newline, can be made (or exists as a
// folder), is writable and its file system has room for needBytes;
// otherwise the reason, for the user. Nothing is written.
std::string CheckInstallFolder(const std::string& folder, std::uint64_t needBytes);

}  // namespace install
