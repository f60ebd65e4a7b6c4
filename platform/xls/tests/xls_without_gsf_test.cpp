// Saves on a system without libgsf: this program does not link it and names
// an absent file in its place before the first save, so every save fails
// with the loader's reason, leaves nothing new at the path and an old file
// whole, and never crashes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xls/gsf_functions.h"
#include "platform/xls/xls_workbook.h"
#include "testing/test_env.h"

namespace {

constexpr char kAbsentGsf[] = "libgsf-absent-for-test.so.114";
constexpr char kOldBytes[] = "an older export";

const bool kAbsentGsfNamed = [] {
  xls::SetGsfLibraryName(kAbsentGsf);
  return true;
}();

TEST(XlsWithoutGsf, SavesFailWithTheReasonAndWriteNothing) {
  const struct {
    const char* name;
    bool oldFile;
  } cases[] = {{"a new file", false}, {"over an old file", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = testenv::MakeTempDir("nogsf");
    const std::string path = folder + "/名单.xls";
    if (c.oldFile) testenv::WriteFile(path, kOldBytes);
    XlsWorkbook book;
    book.AddWorksheet("s")->Cell(0, 0)->SetWString("value");
    EXPECT_FALSE(SaveXlsWorkbook(book, path));
    const std::string& why = book.CompoundFile().ErrorText();
    EXPECT_NE(why.find("libgsf"), std::string::npos) << why;
    EXPECT_NE(why.find(kAbsentGsf), std::string::npos) << "the loader's words: " << why;
    EXPECT_FALSE(book.CompoundFile().IsOpen());
    const std::vector<std::string> left =
        c.oldFile ? std::vector<std::string>{"名单.xls"} : std::vector<std::string>{};
    EXPECT_EQ(testenv::FolderEntries(folder), left);
    if (c.oldFile) {
      EXPECT_EQ(testenv::ReadFile(path), kOldBytes);
    }
  }
  EXPECT_EQ(dlopen(xls::kGsfLibraryName, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the real library stays unloaded";
}

TEST(XlsWithoutGsf, EachStepFailsAlone) {
  const std::string folder = testenv::MakeTempDir("steps");
  XlsWorkbook book;
  book.AddWorksheet("s");
  XlsCompoundFile& file = book.CompoundFile();
  EXPECT_FALSE(file.Create(folder + "/x.xls"));
  EXPECT_NE(file.ErrorText().find(kAbsentGsf), std::string::npos) << file.ErrorText();
  EXPECT_EQ(file.MakeWorkbookStream(), 0);
  EXPECT_FALSE(file.HasWorkbookStream());
  EXPECT_FALSE(book.Save());
  file.Close();
  EXPECT_TRUE(testenv::FolderEntries(folder).empty());
}

}  // namespace
