// MD5 digests as 32 lower-case hexadecimal digits. The service names cached
// files and compares downloads by them; they are not used for security.
// Every routine gives an empty text when the digest cannot be computed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

std::string Md5Hex(std::string_view bytes);
std::string Md5Hex(const void* data, std::size_t size);

// MD5 of the UTF-16LE bytes of a UTF-8 text (two bytes per code unit, no
// terminator), the form wide texts had on Windows. Invalid UTF-8 gives empty.
std::string Md5HexOfUtf16Le(std::string_view utf8);

// MD5 of a whole file, read in pieces. Empty when the file cannot be opened
// or read (a folder, a missing file); an empty file has the digest of no bytes.
std::string FileMd5Hex(const std::string& path);

}  // namespace win
