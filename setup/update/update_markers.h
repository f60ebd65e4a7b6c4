// The marker files an optional update leaves in the work folder: what was
// downloaded and where. Written whole (a reader never sees half a marker).
#pragma once

#include <string>
#include <string_view>

namespace update {

inline constexpr char kIncrementalMarker[] = "ZengLiang.cf";
inline constexpr char kFullMarker[] = "QuanLiang.cf";
inline constexpr char kIncrementalMarkerTag[] = "最新版本目录";
inline constexpr char kFullMarkerTag[] = "安装包全路径名";

// "<tag>text</tag>\r\n<END>END</END>\r\n", text escaped for XML.
std::string MarkerText(std::string_view tag, std::string_view text);
// Writes folder/fileName atomically; false when that fails.
bool WriteMarker(const std::string& folder, const char* fileName, std::string_view tag, std::string_view text);

}  // namespace update
