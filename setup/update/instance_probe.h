// Whether another process holds a named object, the way the updater and the
// installer ask whether `brelo` still runs. Opens nothing, leaves nothing.
#pragma once

#include <string>

#include "platform/win/named_mutex.h"

namespace update {

inline bool IsInstanceRunning(const std::string& name) { return win::NamedMutex::Exists(name); }

}  // namespace update
