// Image attribute strings and the nine-slice geometry, both pure.
//
// An image string is a plain file name or a list of key='value' pairs:
//   file='a.png' source='l,t,r,b' corner='l,t,r,b' mask='#AARRGGBB'
//   fade='n' hole='true|false' xtiled='true|false' ytiled='true|false'
//   dest='l,t,r,b'
// "source" picks a part of the file (a sprite), "corner" gives the insets
// that keep their size when the picture is stretched, "dest" places the
// picture inside the control (offsets from its top-left corner), "mask"
// makes one colour transparent, "fade" is the opacity 0..255, "hole" leaves
// the middle out, and xtiled/ytiled repeat the middle instead of stretching.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/ui_defs.h"

namespace toolkit {

struct ImageDrawInfo {
  std::string file;  // as written, '\' turned into '/'
  std::optional<RECT> source;  // none: the whole picture
  RECT corner;
  std::optional<DWORD> mask;
  int fade = 255;
  bool hole = false;
  bool tiledX = false;
  bool tiledY = false;
  std::optional<RECT> dest;  // none: the whole control
};

// Nullopt for a malformed string (unknown quoting, a bad number, no file);
// keys that images do not use are ignored. *error says what was wrong.
std::optional<ImageDrawInfo> ParseImageString(std::string_view text, std::string* error = nullptr);

struct SlicePair {
  RECT source;
  RECT dest;
};

// The up to nine (source, destination) pairs that draw `source` into
// `dest` keeping the corner insets unscaled. Empty when the insets do not
// fit into the source or the destination, or a rectangle is empty; the
// middle is left out for a hole; zero-sized pieces are left out.
std::vector<SlicePair> NineSlice(const RECT& source, const RECT& corner, const RECT& dest, bool hole = false);

}  // namespace toolkit
