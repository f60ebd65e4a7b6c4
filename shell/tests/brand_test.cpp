// The brand record's reader on records written here: encodings, wrong JSON
// types, invalid text, product types, the order of resource and file, the
// names and folders derived from the project name, and the homework
// browser lookup. No record is linked into this test.
#include "shell/project_module_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"
#include "platform/win/shell_folders.h"
#include "shell/brand/deployment.h"
#include "shell/usb_storage.h"
#include "testing/test_env.h"

namespace {

// The UTF-8 byte order mark; the tests put it in front of a record to mark that record as UTF-8.
const std::string kBom = "\xEF\xBB\xBF";

// "嘰" is 87 5C in GBK: its second byte is a backslash, which a reader that
// parsed before decoding would take for an escape.
const std::string kRecord = R"({
  "projectname": "Brelo", "brandname": "贝乐嘰英语", "brandcopyrightowner": "某某学校",
  "producttype": 1, "brandid": 556353970, "hprop": 100115,
  "clientid": "100115", "clientsecret": "0123456789abcdef0123456789abcdef",
  "updatefilelisturl": "http://u.example/list", "updatedescurl": "http://u.example/desc",
  "commonproblemurl": "http://h.example/faq", "regdisplayversion": "1.3.55",
  "regpublisher": "出版者", "aboutdesc": "关于本程序的说明"
})";

// Every field, in order, as texts.
std::vector<std::string> Fields(const CProjectModuleController& c) {
  // Numbers go through std::to_string so the whole object compares as one vector; on a new object
  // each number shows as "0".
  return {c.clientid,          c.clientsecret,     c.projectname,
          c.mainWindowClass,   c.brandname,        c.brandcopyrightowner,
          c.instanceMark,      c.updatefilelisturl, c.updatedescurl,
          c.commonproblemurl,  c.regdisplayversion, c.regpublisher,
          c.aboutdesc,         std::to_string(c.brandid), std::to_string(c.hprop),
          std::to_string(c.producttype), c.userApiHost, c.workApiHost,
          c.cardDbUpdateUrl,   c.homeworkPageUrl,  c.copyrightLine,
          c.messageHost};
}

// Builds the smallest accepted record around one key. projectname Brelo and producttype 1 are
// always present, so a case can check that a bad value for its key leaves those and the type-1
// hosts intact; key hprop with 1.5 gives {"projectname": "Brelo", "producttype": 1, "hprop": 1.5}.
std::string WithKey(const std::string& key, const std::string& jsonValue) {
  return "{\"projectname\": \"Brelo\", \"producttype\": 1, \"" + key + "\": " + jsonValue + "}";
}

// A resource registered for the length of a test.
class ScopedResource {
 public:
  // Registers under type JSON and name 206, the place Load searches before any file. The bytes are
  // kept in the member, so the pointer handed over stays valid until the destructor unregisters
  // it.
  explicit ScopedResource(std::string bytes) : bytes_(std::move(bytes)) {
    win::RegisterResource("JSON", "206", bytes_.data(), bytes_.size());
  }
  ~ScopedResource() { win::UnregisterResource("JSON", "206", bytes_.data()); }

 private:
  std::string bytes_;
};

class ScopedEnv {
 public:
  // Overwrites the variable and removes it when the scope ends; a value set before is not
  // restored. Only the name pointer is kept, so the name must outlive the object.
  ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

// A full marked record: every key is read, the window class and the instance mark are ZMainFrame
// and DEFAULTMARK_VESTRA_ with the project name appended, and the about title puts 关于 in front of
// the brand name.
TEST(BrandRecord, ReadsEveryKeyAndDerivesTheNames) {
  CProjectModuleController c;
  ASSERT_TRUE(c.ParseJson((kBom + kRecord).c_str()));
  EXPECT_EQ(c.projectname, "Brelo");
  EXPECT_EQ(c.brandname, "贝乐嘰英语");
  EXPECT_EQ(c.brandcopyrightowner, "某某学校");
  EXPECT_EQ(c.producttype, 1);
  EXPECT_EQ(c.brandid, 556353970);
  EXPECT_EQ(c.hprop, 100115);
  EXPECT_EQ(c.clientid, "100115");
  EXPECT_EQ(c.clientsecret, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(c.updatefilelisturl, "http://u.example/list");
  EXPECT_EQ(c.updatedescurl, "http://u.example/desc");
  EXPECT_EQ(c.commonproblemurl, "http://h.example/faq");
  EXPECT_EQ(c.regdisplayversion, "1.3.55");
  EXPECT_EQ(c.regpublisher, "出版者");
  EXPECT_EQ(c.aboutdesc, "关于本程序的说明");
  EXPECT_EQ(c.mainWindowClass, "ZMainFrameBrelo");
  EXPECT_EQ(c.instanceMark, "DEFAULTMARK_VESTRA_Brelo");
  EXPECT_EQ(c.GetAboutTitle(), "关于贝乐嘰英语");
}

// A new object leaves every field empty or 0 except the description and the message host. The skip
// compares by value, so it passes any field whose text equals one of those two.
TEST(BrandRecord, NewObjectHoldsOnlyTheDescriptionAndTheMessageHost) {
  CProjectModuleController c;
  for (const std::string& field : Fields(c)) {
    if (field == c.aboutdesc || field == c.messageHost) continue;
    EXPECT_TRUE(field.empty() || field == "0") << field;
  }
  EXPECT_FALSE(c.aboutdesc.empty());
  EXPECT_EQ(c.messageHost, brand::kMessageHost);
}

// The GBK copy of kRecord carries no mark, is not valid UTF-8 and holds the byte pair the note
// above kRecord describes. It must read exactly like the marked UTF-8 text.
TEST(BrandRecord, GbkWithoutMarkReadsAsUtf8WithMark) {
  std::optional<std::string> gbk = win::Utf8ToGbk(kRecord);
  ASSERT_TRUE(gbk);
  ASSERT_FALSE(win::IsValidUtf8(*gbk));
  ASSERT_NE(gbk->find("\x87\x5C"), std::string::npos);

  CProjectModuleController fromUtf8, fromGbk, fromUtf8WithoutMark;
  ASSERT_TRUE(fromUtf8.ParseJson((kBom + kRecord).c_str()));
  ASSERT_TRUE(fromGbk.ParseJson(gbk->c_str()));
  // Unmarked UTF-8 is accepted too and gives the same fields.
  ASSERT_TRUE(fromUtf8WithoutMark.ParseJson(kRecord.c_str()));
  EXPECT_EQ(Fields(fromGbk), Fields(fromUtf8));
  EXPECT_EQ(Fields(fromUtf8WithoutMark), Fields(fromUtf8));
}

TEST(BrandRecord, ProductTypesChooseTheHosts) {
  CProjectModuleController type0, type1;
  ASSERT_TRUE(type0.ParseJson(R"({"projectname": "Brelo", "producttype": 0})"));
  ASSERT_TRUE(type1.ParseJson(R"({"projectname": "Brelo", "producttype": 1})"));

  EXPECT_EQ(type0.userApiHost, brand::kMainApiHost);
  EXPECT_EQ(type1.userApiHost, brand::kMainApiHost);
  EXPECT_EQ(type0.GetWorkApiHost(), brand::kToolsWebHost);
  EXPECT_EQ(type1.GetWorkApiHost(), brand::kSecondApiHost);
  EXPECT_EQ(type0.GetUserApiHost(), type0.userApiHost);
  EXPECT_TRUE(type0.cardDbUpdateUrl.ends_with("/mksd/mksd_update.xml"));
  EXPECT_EQ(type1.cardDbUpdateUrl, std::string(brand::kUpdateHost) + "/vestra/mksd/mksd_update.xml");
  EXPECT_EQ(type0.homeworkPageUrl, std::string("http://") + brand::kHomeworkHost + "/newspaper");
  EXPECT_EQ(type1.homeworkPageUrl, std::string("http%3A%2F%2F") + brand::kHomeworkHost + "%2Fnewspaper%3F");
  EXPECT_EQ(type0.copyrightLine, std::string(brand::kCompanyName) + "  版权所有");
  EXPECT_EQ(type1.copyrightLine, std::string(brand::kCompanyName) + "提供技术支持");
}

// A product type other than 0 or 1 is stored but sets no host. On a new object the hosts stay
// empty; on an object already loaded as type 1 the work host is kept, while projectname still
// changes.
TEST(BrandRecord, OtherProductTypeLeavesTheHostsAsTheyWere) {
  CProjectModuleController fresh;
  ASSERT_TRUE(fresh.ParseJson(R"({"projectname": "Brelo", "producttype": 2})"));
  EXPECT_EQ(fresh.producttype, 2);
  EXPECT_EQ(fresh.projectname, "Brelo");
  for (const std::string& host : {fresh.userApiHost, fresh.workApiHost, fresh.cardDbUpdateUrl,
                                  fresh.homeworkPageUrl, fresh.copyrightLine}) {
    EXPECT_EQ(host, "");
  }

  CProjectModuleController loaded;
  ASSERT_TRUE(loaded.ParseJson(R"({"producttype": 1})"));
  std::string workHost = loaded.workApiHost;
  ASSERT_TRUE(loaded.ParseJson(R"({"producttype": 2, "projectname": "Other"})"));
  EXPECT_EQ(loaded.workApiHost, workHost);
  EXPECT_EQ(loaded.projectname, "Other");
}

// Every case first sets the fields to 7 or "old", so a value of the wrong type is shown to reset
// its field to 0 or empty rather than leave it. Counted as missing: 4294967296 and -2147483649,
// which lie past the 32-bit range, a fraction, a boolean, an object, an array, null, a number in
// place of text, and a lone surrogate.
TEST(BrandRecord, ValueOfWrongTypeCountsAsMissing) {
  struct Case {
    const char* key;
    const char* json;
    // Only one of text and number is set in each case; it points at the field that the key fills.
    std::string CProjectModuleController::*text;
    std::int32_t CProjectModuleController::*number;
  };
  using C = CProjectModuleController;
  const Case cases[] = {
      {"brandid", R"("556353970")", nullptr, &C::brandid},
      {"hprop", "1.5", nullptr, &C::hprop},
      {"hprop", "true", nullptr, &C::hprop},
      {"brandid", "4294967296", nullptr, &C::brandid},
      {"brandid", "-2147483649", nullptr, &C::brandid},
      {"brandid", "{\"n\": 1}", nullptr, &C::brandid},
      {"clientid", "100115", &C::clientid, nullptr},
      {"clientsecret", "null", &C::clientsecret, nullptr},
      {"brandname", R"(["贝乐"])", &C::brandname, nullptr},
      {"regdisplayversion", "1.3", &C::regdisplayversion, nullptr},
      {"aboutdesc", "false", &C::aboutdesc, nullptr},
      {"aboutdesc", R"("\u4e2d\udc00")", &C::aboutdesc, nullptr},  // a lone surrogate is no character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.json);
    CProjectModuleController controller;
    controller.brandid = controller.hprop = 7;
    controller.clientid = controller.clientsecret = controller.brandname = "old";
    controller.regdisplayversion = controller.aboutdesc = "old";
    // The record is still accepted, and projectname and the type-1 work host still come through,
    // so only the one bad key is dropped.
    ASSERT_TRUE(controller.ParseJson(WithKey(c.key, c.json).c_str()));
    if (c.number) {
      EXPECT_EQ(controller.*c.number, 0);
    }
    if (c.text) {
      EXPECT_EQ(controller.*c.text, "");
    }
    EXPECT_EQ(controller.projectname, "Brelo");
    EXPECT_EQ(controller.workApiHost, brand::kSecondApiHost);
  }

  CProjectModuleController typeAsText;
  // A type given as text counts as missing, so the type is 0 and the work host is the one for type
  // 0.
  ASSERT_TRUE(typeAsText.ParseJson(R"({"producttype": "1"})"));
  EXPECT_EQ(typeAsText.producttype, 0);
  EXPECT_EQ(typeAsText.workApiHost, brand::kToolsWebHost);
}

TEST(BrandRecord, WholeNumbersInAnyJsonFormAreRead) {
  CProjectModuleController c;
  // The 1.0 is read as the whole number 1, and 2147483647, the top of the 32-bit range, is kept.
  ASSERT_TRUE(c.ParseJson(R"({"brandid": -5, "hprop": 2147483647, "producttype": 1.0})"));
  EXPECT_EQ(c.brandid, -5);
  EXPECT_EQ(c.hprop, 2147483647);
  EXPECT_EQ(c.producttype, 1);
}

// Each text is refused and leaves every field of the record loaded first as it was: empty text,
// unfinished or trailing JSON, single quotes, bytes that are neither UTF-8 nor GBK, marked text
// that is not UTF-8, and the mark alone.
TEST(BrandRecord, InvalidTextChangesNothing) {
  const std::string invalid[] = {
      "",
      "{",
      R"({"projectname": "X")",
      R"({"projectname": "X"} trailing)",
      R"({"projectname": 'X'})",
      kBom + "{\"projectname\": \"\xFF\"}",  // marked UTF-8 that is not
      "{\"projectname\": \"\xFF\xFF\"}",      // neither UTF-8 nor GBK
      kBom,
  };
  CProjectModuleController c;
  ASSERT_TRUE(c.ParseJson((kBom + kRecord).c_str()));
  const std::vector<std::string> before = Fields(c);
  for (const std::string& text : invalid) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(c.ParseJson(text.c_str()));
    EXPECT_EQ(Fields(c), before);
  }
  // A null pointer is refused in the same way.
  EXPECT_FALSE(c.ParseJson(nullptr));
  EXPECT_EQ(Fields(c), before);
}

TEST(BrandRecord, TopLevelValueOtherThanAnObjectReadsAsNoKeys) {
  CProjectModuleController c;
  ASSERT_TRUE(c.ParseJson((kBom + kRecord).c_str()));
  // A JSON array is accepted but yields no keys, and every field is set again as for an empty
  // record: the project name empty, type 0, the window class bare ZMainFrame and the work host of
  // type 0.
  ASSERT_TRUE(c.ParseJson("[\"projectname\", 1]"));
  EXPECT_EQ(c.projectname, "");
  EXPECT_EQ(c.producttype, 0);
  EXPECT_EQ(c.mainWindowClass, "ZMainFrame");
  EXPECT_EQ(c.workApiHost, brand::kToolsWebHost);
}

class BrandLoad : public testing::Test {
 protected:
  void SetUp() override {
    // A linked record would be read before any file, so these cases would not be testing what they
    // claim.
    ASSERT_FALSE(win::FindResource("JSON", 206)) << "this test must run without a linked record";
    folder_ = testenv::MakeTempDir("module") + "/";
  }
  std::string folder_;
};

TEST_F(BrandLoad, WithoutResourceReadsTheFileBesideTheProgram) {
  testenv::WriteFile(folder_ + "ProjectController.json", kBom + kRecord);
  CProjectModuleController c;
  EXPECT_TRUE(c.Load(folder_));
  EXPECT_EQ(c.projectname, "Brelo");
  EXPECT_EQ(c.brandid, 556353970);
}

TEST_F(BrandLoad, WithoutResourceOrFileNothingIsLoaded) {
  CProjectModuleController c;
  const std::vector<std::string> fresh = Fields(c);
  EXPECT_FALSE(c.Load(folder_));
  // An empty folder is refused too, and a refused load leaves the fresh fields unchanged.
  EXPECT_FALSE(c.Load(""));
  EXPECT_EQ(Fields(c), fresh);
}

TEST_F(BrandLoad, ResourceComesFirstAndAnInvalidOneStopsTheSearch) {
  testenv::WriteFile(folder_ + "ProjectController.json", R"({"projectname": "FromFile"})");
  {
    ScopedResource resource(R"({"projectname": "FromResource"})");
    CProjectModuleController c;
    EXPECT_TRUE(c.Load(folder_));
    EXPECT_EQ(c.projectname, "FromResource");
  }
  {
    // A resource that is not valid JSON still ends the search: Load returns true, the file is not
    // read and projectname stays empty.
    ScopedResource resource("{ not json");
    CProjectModuleController c;
    EXPECT_TRUE(c.Load(folder_));
    EXPECT_EQ(c.projectname, "");
  }
}

TEST_F(BrandLoad, FileThatCannotBeReadAsARecordIsRefused) {
  const std::string fifo = folder_ + "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = folder_ + "large.json";
  // 2 << 20 is 2,097,152 x characters, so this file holds more than 2 MiB of text.
  testenv::WriteFile(large, "{\"aboutdesc\": \"" + std::string(2 << 20, 'x') + "\"}");

  CProjectModuleController c;
  EXPECT_FALSE(c.LoadFromFile(folder_ + "missing.json"));
  EXPECT_FALSE(c.LoadFromFile(fifo));  // must not wait for a writer
  // A folder is refused like a missing file.
  EXPECT_FALSE(c.LoadFromFile(folder_));
  EXPECT_FALSE(c.LoadFromFile(large));
  EXPECT_EQ(c.projectname, "");
}

TEST(BrandFolders, DerivedFromProjectNameAndWorkRoot) {
  // The folder helpers read the shared instance, so the record is parsed into it rather than into
  // a local object.
  CProjectModuleController& c = *CProjectModuleController::GetInstance();
  ASSERT_TRUE(c.ParseJson(R"({"projectname": "Brelo", "brandname": "贝乐"})"));
  ForgetWorkRootForTesting();  // kept from an earlier case, it would lie in that case's data home
  // The test program lies on no removable drive.
  EXPECT_EQ(GetWorkRoot(), win::DataHome() + "/UDisck");
  EXPECT_EQ(c.GetDataPath(), win::DataHome() + "/UDisck/Brelo/Data");
  EXPECT_EQ(c.GetDocumentsProjectPath(), win::DocumentsFolder() + "/Brelo");
  EXPECT_FALSE(IsRunFromRemovableDisk());
  EXPECT_EQ(GetModulePath(), win::ProgramFolder() + "/");
}

// The work root is worked out once and kept: moving XDG_DATA_HOME changes it only after
// ForgetWorkRootForTesting. The last steps restore the variable and forget again, so later cases
// see the original root.
TEST(BrandFolders, TheWorkRootIsKeptForTheRunUntilATestForgetsIt) {
  ForgetWorkRootForTesting();  // an earlier case's data home is not this one's
  const std::string before = GetWorkRoot();
  EXPECT_EQ(before, win::DataHome() + "/UDisck");
  const std::string dataHome = std::getenv("XDG_DATA_HOME");
  const std::string moved = testenv::MakeTempDir("data");
  setenv("XDG_DATA_HOME", moved.c_str(), 1);
  EXPECT_EQ(GetWorkRoot(), before) << "computed once, kept for the run";
  ForgetWorkRootForTesting();
  EXPECT_EQ(GetWorkRoot(), moved + "/UDisck");
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  ForgetWorkRootForTesting();
  EXPECT_EQ(GetWorkRoot(), before);
}

TEST(BrandFolders, StripAndPrependWorkRootRoundTrip) {
  const std::string root = GetWorkRoot();
  const std::string full = root + "/Brelo/Data/x.db";
  EXPECT_EQ(StripWorkRoot(full), "/Brelo/Data/x.db");
  EXPECT_EQ(PrependWorkRoot(StripWorkRoot(full)), full);
  // A path outside the work root comes back from StripWorkRoot unchanged.
  EXPECT_EQ(StripWorkRoot("/elsewhere/x.db"), "/elsewhere/x.db");
}

TEST(BrandFolders, ProgramOnRemovableDriveUsesItsMountPoint) {
  const std::string drive = testenv::MakeTempDir("stick");
  const std::string programFolder = drive + "/Brelo/bin";
  ASSERT_TRUE(win::MakeFolders(programFolder));
  const std::string fixed = testenv::MakeTempDir("fixed");

  // Listing the temporary folder in kRemovableDrivesVariable makes it count as a removable drive.
  // A program folder inside it, or the drive itself, takes the drive as its work root, while a
  // folder elsewhere falls back to UDisck under the data home.
  ScopedEnv listed(kRemovableDrivesVariable, drive);
  EXPECT_EQ(WorkRootFor(programFolder), drive);
  EXPECT_EQ(WorkRootFor(drive), drive);
  EXPECT_TRUE(IsPortableProgramFolder(programFolder));
  EXPECT_EQ(WorkRootFor(fixed), win::DataHome() + "/UDisck");
  EXPECT_FALSE(IsPortableProgramFolder(fixed));
}

TEST(BrandSingleton, EveryThreadGetsTheSameObject) {
  std::vector<CProjectModuleController*> seen(8);
  std::vector<std::thread> threads;
  // Eight threads each ask for the instance at once; every pointer must match the one the main
  // thread gets afterwards. If an earlier case already made the instance, the threads only read
  // it.
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = CProjectModuleController::GetInstance(); });
  for (auto& thread : threads) thread.join();
  for (CProjectModuleController* instance : seen) EXPECT_EQ(instance, CProjectModuleController::GetInstance());
  EXPECT_NE(seen[0], nullptr);
}

class HomeworkBrowser : public testing::Test {
 protected:
  void SetUp() override {
    CProjectModuleController::GetInstance()->projectname = "Brelo";
    // The main frame gets ZMainFrameBrelo, the class derived from the project name set just
    // before. Children are made under it, each with a procedure that answers 0 to every message.
    mainFrame_ = win::CreateMessageWindow({"ZMainFrameBrelo", "", nullptr}, Procedure());
    ASSERT_TRUE(mainFrame_);
  }
  void TearDown() override {
    SetMainFrameWindow(nullptr);
    win::DestroyWindow(mainFrame_);
  }
  static win::WndProc Procedure() {
    return [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  }
  HWND Child(const std::string& className, const std::string& title) {
    return win::CreateMessageWindow({className, title, mainFrame_}, Procedure());
  }
  HWND mainFrame_ = nullptr;
};

TEST_F(HomeworkBrowser, NoMainFrameWindowFindsNothing) {
  Child("VestraHomeworkBrowserBrelo", "布置作业");
  // A matching child exists, but with no main frame set the lookup finds nothing.
  SetMainFrameWindow(nullptr);
  EXPECT_EQ(FindHomeworkBrowserWindow(), nullptr);
}

// Only a child with the class VestraHomeworkBrowserBrelo and the title 布置作业 is found; the two near
// misses are not.
TEST_F(HomeworkBrowser, FindsTheChildByClassAndTitleAndForgetsItWhenDestroyed) {
  SetMainFrameWindow(mainFrame_);
  Child("VestraHomeworkBrowserBrelo", "其他");
  Child("VestraHomeworkBrowserOther", "布置作业");
  EXPECT_EQ(FindHomeworkBrowserWindow(), nullptr);

  HWND browser = Child("VestraHomeworkBrowserBrelo", "布置作业");
  EXPECT_EQ(FindHomeworkBrowserWindow(), browser);
  // Asking twice returns the same window.
  EXPECT_EQ(FindHomeworkBrowserWindow(), browser);

  win::DestroyWindow(browser);
  // Once the window is destroyed the lookup returns null, then finds the next such child made.
  EXPECT_EQ(FindHomeworkBrowserWindow(), nullptr);
  HWND second = Child("VestraHomeworkBrowserBrelo", "布置作业");
  EXPECT_EQ(FindHomeworkBrowserWindow(), second);
}

}  // namespace
