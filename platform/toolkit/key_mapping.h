// GDK key values (X keysyms) to the Windows virtual keys the toolkit and its
// clients speak. Pure, and free of GTK: the GTK host and web views (whose
// keys the page's client sees before the page does) share one table.
#pragma once

#include <optional>

#include "platform/toolkit/ui_defs.h"

namespace toolkit {

// Virtual keys that ui_defs.h does not name; Windows values.
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_PRINT_SCREEN = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_RWIN = 0x5C;
inline constexpr UINT VK_APPS = 0x5D;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
inline constexpr UINT VK_OEM_1 = 0xBA;       // ;:
inline constexpr UINT VK_OEM_PLUS = 0xBB;    // =+
inline constexpr UINT VK_OEM_COMMA = 0xBC;   // ,<
inline constexpr UINT VK_OEM_MINUS = 0xBD;   // -_
inline constexpr UINT VK_OEM_PERIOD = 0xBE;  // .>
inline constexpr UINT VK_OEM_2 = 0xBF;       // /?
inline constexpr UINT VK_OEM_3 = 0xC0;       // `~
inline constexpr UINT VK_OEM_4 = 0xDB;       // [{
inline constexpr UINT VK_OEM_5 = 0xDC;       // \|
inline constexpr UINT VK_OEM_6 = 0xDD;       // ]}
inline constexpr UINT VK_OEM_7 = 0xDE;       // '"
inline constexpr UINT VK_PROCESSKEY = 0xE5;  // a key the input method took

// The virtual key of a GDK key value (an X keysym); nullopt for keys Windows has no
// virtual key for (dead keys, media keys, ...). Letters map to 'A'..'Z'
// whatever their case, as Windows keys name keys, not characters.
std::optional<UINT> VirtualKeyFromKeyval(unsigned keyval);

}  // namespace toolkit
