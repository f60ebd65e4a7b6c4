// The version text each of our programs carries in an ELF note (section
// ".note.brelo.version", owner "Brelo", type 1), put there at build time by
// brelo_version_stamp() in cmake/BreloResources.cmake. The updater reads it
// from a program's file without running it, as the version resource was read
// on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win {

// The version text in a whole ELF file's bytes. nullopt for anything that is
// not a 64-bit little-endian ELF file with the note, for a truncated file,
// and for a note whose text is empty, over 255 bytes, holds a control
// character or is not UTF-8. Every offset and size is checked first.
std::optional<std::string> ParseVersionStamp(std::string_view fileBytes);

// The same, reading only the headers and the note from the file.
std::optional<std::string> ReadVersionStamp(const std::string& path);

// The version of the running program.
std::optional<std::string> OwnVersionStamp();

}  // namespace win
