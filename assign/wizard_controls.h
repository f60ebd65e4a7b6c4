// The controls the wizard's pages build alike: the two kinds of step button,
// a resource row's select button and reading-setting combos (pages 3 and 4
// show the same row settings and store them the same way), and the image
// strings they all take. Pictures come from `skin`, the toolkit's resource
// path, which ends with '/'.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/ui.h"
#include "service/book_records.h"

class ZComboUI;

namespace wizard_controls {

inline constexpr DWORD kGreen = 0xFF19B200;

// "file='<file>' <attributes>".
std::string ImageOf(const std::string& file, std::string_view attributes);

// The green step button ("tasklane/cmmbtn.png", white text) that goes on.
CButtonUI* NewForwardButton(const char* name, const char* text, int width, int font, const std::string& skin);
// The light step button ("tasklane/backbtn.png", 119 wide) that goes back
// or aside; its text turns white while pushed.
CButtonUI* NewBackButton(const char* name, const char* text, int font, const std::string& skin);

// A resource row's select button: its text by the resource's kind, the
// kind in its user data, `row` (the control that stands for the row) in
// its tag.
CButtonUI* NewSelectButton(const char* name, const BookResourceRecord& resource, CControlUI* row);

// A reading-setting combo of a resource row with `items`, item 0 selected.
ZComboUI* NewReadingCombo(const char* name, int width, RECT padding, const std::vector<std::string_view>& items,
                          const std::string& skin);
// The drop box every combo of the wizard opens.
std::string ComboDropBoxAttributes(const std::string& skin);
inline const std::vector<std::string_view> kReadTimesTexts{"1次", "2次", "3次"};

// The leading decimal number of a text ("3次" gives 3); none without one.
std::optional<int> LeadingNumber(std::string_view text);
// What a row's combos say goes to `resource`; a combo that is absent, or
// whose text names no setting, leaves its value as it was.
void ApplyReadingCombos(BookResourceRecord& resource, const CComboUI* readingType, const CComboUI* readTimes);

}  // namespace wizard_controls
