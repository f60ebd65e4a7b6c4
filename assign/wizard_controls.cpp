/*
 * Builds the wizard's shared controls from skin pictures and turns a row's combo texts back into
 * resource settings. Each New function allocates a configured control with new and returns it for
 * the caller to add to a container. Every image attribute is a string made by ImageOf.
 * NewReadingCombo and ApplyReadingCombos pair up: the combo shows item texts such as the
 * read-times list, and ApplyReadingCombos later parses the shown text back into the resource
 * record.
 */
#include "assign/wizard_controls.h"

#include <charconv>

#include "assign/resource_kinds.h"
#include "ui/z_combo_ui.h"

namespace wizard_controls {

// Joins the quoted file and the attributes with one space: ImageOf("a.png", "source='0,0,50,25'")
// gives "file='a.png' source='0,0,50,25'".
std::string ImageOf(const std::string& file, std::string_view attributes) {
  return "file='" + file + "' " + std::string(attributes);
}

CButtonUI* NewForwardButton(const char* name, const char* text, int width, int font, const std::string& skin) {
  const std::string picture = skin + "tasklane/cmmbtn.png";
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFixedWidth(width);
  button->SetFont(font);
  button->SetTextColor(0xFFFFFFFF);
  // The 50 x 25 sprite stretches to any button inside its round corners.
  button->SetNormalImage(ImageOf(picture, "source='0,0,50,25' corner='10,10,10,10'"));
  // The hot and pushed states are the next 25-pixel slices of the same sprite, stacked downward.
  button->SetHotImage(ImageOf(picture, "source='0,25,50,50' corner='10,10,10,10'"));
  button->SetPushedImage(ImageOf(picture, "source='0,50,50,75' corner='10,10,10,10'"));
  return button;
}

CButtonUI* NewBackButton(const char* name, const char* text, int font, const std::string& skin) {
  const std::string picture = skin + "tasklane/backbtn.png";
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  // The width equals the 119-pixel sprite slice, so the picture is not stretched sideways.
  button->SetFixedWidth(119);
  button->SetFont(font);
  button->SetPushedTextColor(0xFFFFFFFF);
  button->SetNormalImage(ImageOf(picture, "source='0,0,119,40' corner='10,10,10,10'"));
  button->SetHotImage(ImageOf(picture, "source='0,40,119,80' corner='10,10,10,10'"));
  button->SetPushedImage(ImageOf(picture, "source='0,80,119,120' corner='10,10,10,10'"));
  return button;
}

CButtonUI* NewSelectButton(const char* name, const BookResourceRecord& resource, CControlUI* row) {
  auto* select = new CButtonUI;
  select->SetName(name);
  select->SetFixedWidth(60);
  select->SetFixedHeight(40);
  select->SetFont(1);
  select->SetTextColor(0xFF007EFF);
  select->SetHotTextColor(0xFFFF0000);
  // The row pointer goes in the tag and the resource type in the user data, so whoever gets the
  // button's notification can reach both from the button alone.
  select->SetTag(reinterpret_cast<UINT_PTR>(row));
  select->SetUserData(resource.resourceType);
  select->SetText(std::string(resource_kind::KindOf(resource.resourceType).buttonText));
  return select;
}

std::string ComboDropBoxAttributes(const std::string& skin) {
  return "bkimage=\"file='" + skin + "homework/comboItemBgnd.png' corner='12,12,12,12'\" vscrollbar=\"true\" "
         "bordercolor=\"0xffc9c9c9\" bkcolor=\"0xffffffff\"";
}

ZComboUI* NewReadingCombo(const char* name, int width, RECT padding, const std::vector<std::string_view>& items,
                          const std::string& skin) {
  auto* combo = new ZComboUI;
  combo->SetName(name);
  combo->SetFixedWidth(width);
  combo->SetFixedHeight(25);
  combo->SetPadding(padding);
  combo->SetItemFont(3);
  combo->SetSelectedItemBkColor(0xFFE8F7E5);
  combo->SetHotItemBkColor(0xFFE5E5E5);
  // The drop box is as wide as the combo and 300 pixels high.
  combo->SetDropBoxSize({width, 300});
  combo->SetDropBoxAttributeList(ComboDropBoxAttributes(skin));
  const std::string picture = skin + "report/rpCombo.png";
  combo->SetNormalImage(ImageOf(picture, "source='0,0,100,25' corner='20,2,20,2'"));
  combo->SetHotImage(ImageOf(picture, "source='0,25,100,50' corner='20,2,20,2'"));
  // Hot and pushed share one sprite slice, so a pressed combo looks like a hovered one.
  combo->SetPushedImage(ImageOf(picture, "source='0,25,100,50' corner='20,2,20,2'"));
  for (std::string_view text : items) {
    auto* item = new CListLabelElementUI;
    item->SetText(std::string(text));
    item->SetFixedHeight(25);
    combo->Add(item);
  }
  // Item 0 stays shown until the user picks another.
  combo->SelectItem(0);
  return combo;
}

std::optional<int> LeadingNumber(std::string_view text) {
  int value = 0;
  // from_chars reads the leading digits (with an optional minus) and stops at the first other
  // character, so "3次" yields 3. Empty text, text with no leading digit, or a number too big for
  // int gives nullopt.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

void ApplyReadingCombos(BookResourceRecord& resource, const CComboUI* readingType, const CComboUI* readTimes) {
  if (readingType) {
    // A zero from SpeekingTypeOf means the text names no type, and the if-initialiser then skips
    // the assignment.
    if (const std::int32_t type = resource_kind::SpeekingTypeOf(readingType->GetText())) resource.speekingType = type;
  }
  if (readTimes) {
    // An unselected combo says nothing: the stored count stays.
    const std::optional<int> times = LeadingNumber(readTimes->GetText());
    // Zero or negative counts, such as from "-1", are ignored as well.
    if (times && *times > 0) resource.readTimes = *times;
  }
}

}  // namespace wizard_controls
