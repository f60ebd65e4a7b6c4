/*
 * Translates a GDK key value into a Windows virtual key. Contiguous keysym ranges (letters of both
 * cases, digits, keypad digits, function keys) are mapped by offset. Every other key is looked up
 * in kKeys by a linear scan that returns the first matching row, and a key found in neither gives
 * nullopt.
 */
#include "platform/toolkit/key_mapping.h"

// The same numbers as GDK's GDK_KEY_ names, without GTK's headers.
#include <X11/keysym.h>

namespace toolkit {

namespace {

// One table row: a keysym and the virtual key it yields. Several keysyms may share one virtual
// key, as the keypad and main-block variants do.
struct KeyPair {
  unsigned keyval;
  UINT vk;
};

// Keys whose virtual key does not follow from a range.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},  // Shift+Tab
    {XK_KP_Tab, VK_TAB},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_ISO_Enter, VK_RETURN},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_ISO_Level3_Shift, VK_MENU},  // AltGr
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_KP_Space, VK_SPACE},
    {XK_Page_Up, VK_PRIOR},
    {XK_KP_Page_Up, VK_PRIOR},
    {XK_Page_Down, VK_NEXT},
    {XK_KP_Page_Down, VK_NEXT},
    {XK_End, VK_END},
    {XK_KP_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_KP_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_KP_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_KP_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_KP_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_KP_Down, VK_DOWN},
    {XK_Print, VK_PRINT_SCREEN},
    {XK_Insert, VK_INSERT},
    {XK_KP_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_KP_Delete, VK_DELETE},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Separator, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    // Punctuation of a US keyboard, shifted and not.
    {XK_semicolon, VK_OEM_1},
    {XK_colon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},
    {XK_plus, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},
    {XK_less, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_underscore, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_greater, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_question, VK_OEM_2},
    {XK_grave, VK_OEM_3},
    {XK_asciitilde, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},
    {XK_braceleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bar, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_braceright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},
    {XK_quotedbl, VK_OEM_7},
    // Shifted digits name the digit's key.
    {XK_parenright, '0'},
    {XK_exclam, '1'},
    {XK_at, '2'},
    {XK_numbersign, '3'},
    {XK_dollar, '4'},
    {XK_percent, '5'},
    {XK_asciicircum, '6'},
    {XK_ampersand, '7'},
    {XK_asterisk, '8'},
    {XK_parenleft, '9'},
};

}  // namespace

std::optional<UINT> VirtualKeyFromKeyval(unsigned keyval) {
  // Either case gives the upper-case letter: XK_c gives 'A' + 2, that is 'C'.
  if (keyval >= XK_a && keyval <= XK_z) return static_cast<UINT>('A' + (keyval - XK_a));
  if (keyval >= XK_A && keyval <= XK_Z) return static_cast<UINT>('A' + (keyval - XK_A));
  if (keyval >= XK_0 && keyval <= XK_9) return static_cast<UINT>('0' + (keyval - XK_0));
  // Keypad digits keep their offset: XK_KP_5 gives VK_NUMPAD0 + 5.
  if (keyval >= XK_KP_0 && keyval <= XK_KP_9) return VK_NUMPAD0 + (keyval - XK_KP_0);
  // F1 to F24 are consecutive in both numberings, so XK_F3 gives VK_F1 + 2.
  if (keyval >= XK_F1 && keyval <= XK_F24) return VK_F1 + (keyval - XK_F1);
  // The ranges are tested first, so a table row for a keysym inside one of them would never be
  // reached.
  for (const KeyPair& pair : kKeys)
    if (pair.keyval == keyval) return pair.vk;
  return std::nullopt;
}

}  // namespace toolkit
