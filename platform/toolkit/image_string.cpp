/*
 * Parses image attribute strings into ImageDrawInfo and cuts a picture into nine-slice pieces.
 * ParseImageString either takes the whole trimmed text as a file name or has ReadPairs split it
 * into key='value' pairs and Apply store each one. A failing step writes its reason through Fail,
 * and the parse yields nullopt. NineSlice stands apart from the parser: after the Plausible and
 * fit checks it turns source, corner and dest rectangles into (source, destination) pairs.
 */
#include "platform/toolkit/image_string.h"

#include <algorithm>

#include "platform/toolkit/attribute_values.h"

namespace toolkit {

namespace {

// Stores the reason only when the caller asked for one and returns false, so callers can write
// return Fail(...).
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Reads key='value' pairs; false with a reason when the text is not one.
bool ReadPairs(std::string_view text, std::vector<std::pair<std::string_view, std::string_view>>& pairs,
               std::string* error) {
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  };
  // Each round reads one pair. The key is everything before the next '=', trimmed; the value runs
  // from an opening ' or " to the next same quote, with no escapes, so a value cannot hold its own
  // quote. file='a.png' fade="128" yields (file, a.png) and (fade, 128) as views into text.
  for (skipBlanks(); i < text.size(); skipBlanks()) {
    size_t equals = text.find('=', i);
    if (equals == std::string_view::npos) return Fail(error, "a key without a value");
    std::string_view key = TrimBlanks(text.substr(i, equals - i));
    i = equals + 1;
    skipBlanks();
    if (i >= text.size() || (text[i] != '\'' && text[i] != '"')) return Fail(error, "an unquoted value");
    char quote = text[i++];
    size_t close = text.find(quote, i);
    if (close == std::string_view::npos) return Fail(error, "an unterminated value");
    // Checked only once the value is found, so a missing closing quote is reported before an empty
    // key.
    if (key.empty()) return Fail(error, "an empty key");
    pairs.emplace_back(key, text.substr(i, close - i));
    i = close + 1;
  }
  return true;
}

std::string Slashed(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

bool Apply(ImageDrawInfo& info, std::string_view key, std::string_view value, std::string* error) {
  auto bad = [&] { return Fail(error, "a bad value for " + std::string(key)); };
  // Unknown keys fall through and are ignored, a repeated key overwrites the earlier value, and
  // res is a synonym of file.
  if (key == "file" || key == "res") {
    info.file = Slashed(TrimBlanks(value));
  } else if (key == "source" || key == "corner" || key == "dest") {
    auto rect = ParseRect(value);
    if (!rect) return bad();
    if (key == "source") info.source = *rect;
    if (key == "corner") info.corner = *rect;
    if (key == "dest") info.dest = *rect;
  } else if (key == "mask") {
    auto color = ParseColor(value);
    if (!color) return bad();
    info.mask = *color;
  } else if (key == "fade") {
    auto fade = ParseInt(value);
    if (!fade || *fade < 0 || *fade > 255) return bad();
    info.fade = *fade;
  } else if (key == "hole" || key == "xtiled" || key == "ytiled") {
    auto flag = ParseBool(value);
    if (!flag) return bad();
    (key == "hole" ? info.hole : key == "xtiled" ? info.tiledX : info.tiledY) = *flag;
  }
  return true;
}

}  // namespace

std::optional<ImageDrawInfo> ParseImageString(std::string_view text, std::string* error) {
  ImageDrawInfo info;
  text = TrimBlanks(text);
  // Text without '=' is a bare file name, kept whole with backslashes turned into slashes.
  if (text.find('=') == std::string_view::npos) {
    if (text.empty()) {
      Fail(error, "no file");
      return std::nullopt;
    }
    info.file = Slashed(text);
    return info;
  }
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  if (!ReadPairs(text, pairs, error)) return std::nullopt;
  for (auto& [key, value] : pairs)
    if (!Apply(info, key, value, error)) return std::nullopt;
  // In pair form a file or res key is required; the other keys alone are refused.
  if (info.file.empty()) {
    Fail(error, "no file");
    return std::nullopt;
  }
  return info;
}

// Coordinates far beyond any picture or screen are refused before any
// arithmetic on them could overflow.
static bool Plausible(const RECT& rc) {
  // With each coordinate within 2^24, sums and differences of two coordinates, such as the corner
  // widths below, stay far inside int.
  constexpr int kLimit = 1 << 24;
  for (int v : {rc.left, rc.top, rc.right, rc.bottom})
    if (v < -kLimit || v > kLimit) return false;
  return true;
}

std::vector<SlicePair> NineSlice(const RECT& source, const RECT& corner, const RECT& dest, bool hole) {
  if (!Plausible(source) || !Plausible(corner) || !Plausible(dest)) return {};
  if (source.IsEmpty() || dest.IsEmpty()) return {};
  if (corner.left < 0 || corner.top < 0 || corner.right < 0 || corner.bottom < 0) return {};
  int cornerWidth = corner.left + corner.right;
  int cornerHeight = corner.top + corner.bottom;
  if (cornerWidth > source.Width() || cornerHeight > source.Height()) return {};
  if (cornerWidth > dest.Width() || cornerHeight > dest.Height()) return {};

  // Column and row edges: outer edge, inner edge, inner edge, outer edge.
  const int sx[4] = {source.left, source.left + corner.left, source.right - corner.right, source.right};
  const int sy[4] = {source.top, source.top + corner.top, source.bottom - corner.bottom, source.bottom};
  const int dx[4] = {dest.left, dest.left + corner.left, dest.right - corner.right, dest.right};
  const int dy[4] = {dest.top, dest.top + corner.top, dest.bottom - corner.bottom, dest.bottom};

  // Example: source {0,0,30,30}, corner {5,5,5,5} and dest {0,0,100,50} give sx {0,5,25,30}, dx
  // {0,5,95,100} and dy {0,5,45,50}. The middle maps {5,5,25,25} to {5,5,95,45}, and the corners
  // stay 5x5. Pieces come out row by row from the top-left.
  std::vector<SlicePair> pieces;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (hole && row == 1 && col == 1) continue;
      SlicePair piece{{sx[col], sy[row], sx[col + 1], sy[row + 1]}, {dx[col], dy[row], dx[col + 1], dy[row + 1]}};
      // A zero inset empties its outer row or column; with corner.left 0 the left column is
      // dropped.
      if (piece.source.IsEmpty() || piece.dest.IsEmpty()) continue;
      pieces.push_back(piece);
    }
  }
  return pieces;
}

}  // namespace toolkit
