// MD5 digests as 32 lower-case hexadecimal digits, as the service and the
// cached-file names use them, and the whole-file read they rest on. Every
// routine gives an empty text when the digest cannot be computed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

std::string GetMd5Hex(const void* data, std::size_t size);
// The same digest; kept for callers that named the narrow-text form.
std::string GetMd5HexA(const void* data, std::size_t size);

// MD5 of the UTF-16LE bytes of a text (two bytes per code unit, no
// terminator), the form texts had where the service's names were made.
std::string GetStringMd5(const std::string& text);
// MD5 of the bytes of a text as they are.
std::string GetStdStringMd5(const std::string& bytes);

// The bytes of a regular file; nothing for a missing, empty or unreadable
// file and for anything that is not a regular file (a FIFO would block).
std::optional<std::string> ReadWholeFile(const std::string& path);

// MD5 of a file's content; empty when the file cannot be read or is empty.
std::string GetFileMd5(const std::string& path);

// Whether a text is an MD5 digest: 32 hexadecimal digits in either case.
bool IsMd5Text(const std::string& text);
// Two digests are the same file when they agree but for letter case
// (published digests come in either case); an empty one matches nothing.
bool SameDigest(const std::string& a, const std::string& b);
