// What the tests' page manager (libPagehost.so built from
// fake_pagehost.cpp, loaded by the component manager from a test's
// program folder) records: every call the host makes, in order, and every
// host message each of its page windows receives. The test reaches the
// record through the library's export FakePagehostRecord.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

namespace fakepagehost {

struct Page {
  std::string id;
  HWND window = nullptr;  // null once the window is gone
  // "2025", "2026:<lParam>", "2027", "11037", "copydata:<command>:<text1>".
  std::vector<std::string> messages;
};

struct Record {
  // "SetContainerWindow", "CreateFirstPage <url>", "OpenItem <text1>|<text2>",
  // "CloseItems <which>", "ReloadItem <id>", "PassCommand <text1>|<text2>".
  std::vector<std::string> calls;
  std::vector<Page> pages;
  HWND container = nullptr;
  HWND hostWindow = nullptr;
  // OpenItem with this text1 gives no page.
  std::string refusedAddress = "refuse:";
  // True: QueryInterface refuses the page manager's interface.
  bool refuseInterface = false;

  Page* FindPage(const std::string& id) {
    for (Page& page : pages) {
      if (page.id == id) return &page;
    }
    return nullptr;
  }
};

using RecordFunction = Record* (*)();
inline constexpr const char* kRecordExport = "FakePagehostRecord";

}  // namespace fakepagehost
