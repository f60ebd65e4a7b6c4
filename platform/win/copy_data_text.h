// The text a WM_COPYDATA block carries as UTF-16LE (the answers of the
// section chooser and of the correcting program), read within the block:
// the sender's size is the limit, a missing terminator never makes the
// reader run on into memory that is not the block's.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace win {

// At most cbData / 2 code units (an odd last byte belongs to no unit), up to
// the first zero unit, as UTF-8. An unpaired surrogate becomes U+FFFD, as
// the system's own conversion does, so the rest of the text survives. A null
// block, a null data pointer or a size under one unit gives the empty text.
std::string CopyDataText(const COPYDATASTRUCT* block);
// The same for the lParam of a WM_COPYDATA.
std::string CopyDataText(LPARAM copyData);

}  // namespace win
