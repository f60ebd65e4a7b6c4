// Entry names of ZIP archives: decoding them to UTF-8 and turning them into
// paths that stay inside the folder an archive is unpacked into.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Decodes stored names: UTF-8 when the entry's UTF-8 flag (bit 11) is set,
// otherwise the Chinese Windows code page (GBK), as archives made on those
// systems store them. Bytes that are not valid in their encoding become
// U+FFFD and the name is reported as lossy, so it can be shown but never
// used as a file name. One decoder serves one thread.
class ZipNameDecoder {
 public:
  ZipNameDecoder() = default;
  ~ZipNameDecoder();
  ZipNameDecoder(const ZipNameDecoder&) = delete;
  ZipNameDecoder& operator=(const ZipNameDecoder&) = delete;

  struct Name {
    std::string text;    // UTF-8
    bool lossy = false;  // replaced bytes, or cut at maxCodePoints
  };
  Name Decode(std::string_view stored, bool utf8Flag, std::size_t maxCodePoints);

 private:
  void AppendGbk(std::string_view bytes, Name* out);

  iconv_t gbk_ = reinterpret_cast<iconv_t>(-1);
};

// The relative path ("a/b/c.txt") an entry name stands for under the target
// folder, or nullopt when the name must not be unpacked: an absolute name, a
// ".." part, a NUL byte. '\' counts as a separator as it does for archives
// made on Windows; empty and "." parts are dropped. An empty result means
// the target folder itself.
std::optional<std::string> SafeRelativePath(std::string_view name);
