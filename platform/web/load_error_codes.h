// The numbers a web::BrowserClient gets for failed loads, from the GErrors
// WebKit, GIO and the resolver report. Clients that retry or explain a
// failure compare against these, never against GError domains.
#pragma once

#include <glib.h>

namespace web {

inline constexpr int kErrFailed = -2;  // anything not named below
inline constexpr int kErrAborted = -3;  // stopped, replaced by another load or by a download
inline constexpr int kErrFileNotFound = -6;
inline constexpr int kErrConnectionRefused = -102;
inline constexpr int kErrNameNotResolved = -105;
inline constexpr int kErrUnknownUrlScheme = -302;  // no handler for the address's scheme

// Null gives kErrFailed.
int LoadErrorCode(const GError* error);

}  // namespace web
