// What the test component libraries and their tests share: a journal the
// test registers as the service "Journal", into which the components write
// what happens to them, and the message the window component answers.
#pragma once

#include <string>
#include <vector>

#include "browser/components/public/dorvik.h"

// {0E6B2A54-3C1D-4F7A-9B28-5D4E6F708192}
inline constexpr Dorvik::GUID IID_ITestJournal = {0x0E6B2A54, 0x3C1D, 0x4F7A,
                                                  {0x9B, 0x28, 0x5D, 0x4E, 0x6F, 0x70, 0x81, 0x92}};

class ITestJournal : public Dorvik::IUnknown {
 public:
  virtual void Record(const std::string& line) = 0;

 protected:
  ~ITestJournal() = default;
};

// The window component's class and its doubling message.
inline constexpr char kTestComponentWindowClass[] = "BreloTestComponentWindow";
inline constexpr unsigned kTestDoubleMessage = 0x0400 + 77;
