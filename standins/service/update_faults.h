// Faults a test sets on the update host's files (test control's
// update-fault), by the name the file is published under: its path below the
// install folder, '/'-joined, or the setup package's file name.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

enum class UpdateFault {
  kNone,
  kNoLength,     // no Content-Length: the body ends when the connection closes
  kFullToRange,  // a Range is answered 200 with the whole file
  kReset,        // the connection is reset halfway through the body
  kCutOnce,      // the next answer closes halfway through the body; later ones are whole
};

// "no-length", "full-to-range", "reset", "cut-once", or "none" (clears).
std::optional<UpdateFault> UpdateFaultByName(std::string_view name);

class UpdateFaults {
 public:
  void Set(const std::string& name, UpdateFault fault);
  // The fault for the next answer for the name; a one-time fault is used up.
  UpdateFault Take(const std::string& name);

 private:
  std::mutex lock_;
  std::map<std::string, UpdateFault> faults_;
};

}  // namespace standin
