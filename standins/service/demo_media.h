// The media files that reference answers name on the download host:
// "/media/<version id>/<file name>", made by code from the name alone. A
// name ending in ".png" is a picture; any other plain name (".wav", or no
// dot at all, as some reference answers name their recordings) is a short
// tone as WAV. Videos live with an outside video service ("letv://"
// addresses) and are not served here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace standin::demo {

inline constexpr char kMediaPrefix[] = "/media/";

// The address of a media file of a version, on the download host.
std::string MediaUrl(std::string_view versionId, std::string_view fileName);
// The address of a version's video at the outside video service.
std::string OutsideVideoUrl(std::string_view versionId);

struct MediaFile {
  std::string bytes;
  std::string contentType;
};

// The file of that name; nothing for a name that is not a plain file name
// (empty, ".", "..", characters other than letters, digits, '-', '_', '.')
// or that ends in another extension.
std::optional<MediaFile> MediaFileNamed(std::string_view fileName);

// A short tone as 8 kHz 8-bit mono WAV: a real recording the client can
// play; pitch picks one of a few notes.
std::string ToneWav(int pitch);

}  // namespace standin::demo
