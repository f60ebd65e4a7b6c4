// Readable values in test failure messages for the toolkit's geometry.
#pragma once

#include <ostream>

#include "platform/toolkit/ui_defs.h"

inline void PrintTo(const RECT& rc, std::ostream* os) {
  *os << "RECT{" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << "}";
}
inline void PrintTo(const POINT& pt, std::ostream* os) { *os << "POINT{" << pt.x << ", " << pt.y << "}"; }
inline void PrintTo(const SIZE& sz, std::ostream* os) { *os << "SIZE{" << sz.cx << ", " << sz.cy << "}"; }
