// The question every .xls export asks when the teacher typed a name without
// its ending and that name with ".xls" exists, checked through an export's
// own trigger with the save dialog and the message box answered by scripts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/file_dialog.h"
#include "platform/desktop/message_box.h"
#include "testing/test_env.h"

namespace xls_test {

// Runs exportOnce twice where folder/成绩.xls holds other bytes and the
// dialog answers folder/成绩: "否" must leave the old bytes and write nothing
// else, "是" must replace them with a workbook; each run asks exactly once.
inline ::testing::AssertionResult AsksBeforeReplacing(const std::string& folder,
                                                      const std::function<void()>& exportOnce) {
  const std::string typed = folder + "/成绩";
  const std::string file = typed + ".xls";
  const std::string old = "the old table";
  const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  for (int answer : {desktop::IDNO, desktop::IDYES}) {
    const char* said = answer == desktop::IDYES ? "是" : "否";
    testenv::WriteFile(file, old);
    desktop::FileDialogScript dialog({desktop::FileDialogAnswer::Choose(typed)});
    desktop::MessageBoxScript box({answer});
    exportOnce();
    if (dialog.Requests().size() != 1)
      return ::testing::AssertionFailure() << said << ": " << dialog.Requests().size() << " dialogs shown";
    const std::vector<desktop::MessageBoxRequest> asked = box.Requests();
    if (asked.size() != 1) return ::testing::AssertionFailure() << said << ": " << asked.size() << " questions asked";
    if (asked[0].text != "文件已存在，是否替换？" || asked[0].type != desktop::MB_YESNO)
      return ::testing::AssertionFailure() << said << ": asked \"" << asked[0].text << "\" type " << asked[0].type;
    if (testenv::FolderEntries(folder) != std::vector<std::string>{"成绩.xls"})
      return ::testing::AssertionFailure() << said << ": another file was written";
    const std::string bytes = testenv::ReadFile(file);
    if (answer == desktop::IDNO && bytes != old) return ::testing::AssertionFailure() << "否 replaced the file";
    if (answer == desktop::IDYES && bytes.substr(0, 8) != compound)
      return ::testing::AssertionFailure() << "是 left the file without a workbook";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace xls_test
