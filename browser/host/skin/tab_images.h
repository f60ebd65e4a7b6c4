// The image strings of the tabs the host window adds at run time. They
// name pictures of the host's skin archive, so they live beside the skin:
// the skin's test checks that every picture named here is in the archive.
#pragma once

#include <array>

namespace tasklane::skin {

inline constexpr const char* kTabNormalImage = "file='res\\bnt_normal.png' corner='10,0,11,33'";
inline constexpr const char* kTabHotImage = "file='res\\bnt_highlight.png' corner='10,0,11,33'";
inline constexpr const char* kTabSelectedImage = "file='res\\bnt_sel.png' corner='10,0,11,33'";
inline constexpr const char* kTabCloseNormalImage = "res\\guanbi_normal.png";
inline constexpr const char* kTabCloseHotImage = "res\\guanbi_sel.png";

inline constexpr std::array<const char*, 5> kTabImages = {kTabNormalImage, kTabHotImage, kTabSelectedImage,
                                                          kTabCloseNormalImage, kTabCloseHotImage};

}  // namespace tasklane::skin
