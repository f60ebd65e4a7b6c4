// The component model's shared part: exceptions, message patterns,
// component paths and Helper's program folder and command text.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <functional>
#include <unistd.h>

#include "browser/components/public/component_path.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/helper.h"
#include "platform/win/command_line.h"
#include "testing/test_env.h"

namespace {

// One exception kind: the type name it must report, the only id besides IUnknown it must answer,
// and a function that throws it.
struct ExceptionCase {
  const char* typeName;
  const Dorvik::GUID* ownId;
  std::function<void()> raise;
  int line;
};

// Set on the same source line as the throw, so __LINE__ there matches the line the exception
// records.
int g_line = 0;

// Each raise records its line, so the test can check the throw site.
const std::vector<ExceptionCase>& ExceptionCases() {
  // Built once; the system case zeroes errno first so its error code is 0, like the others'.
  static const std::vector<ExceptionCase> cases = {
      {"Dorvik::Exception", &Dorvik::IID_Exception,
       [] { g_line = __LINE__; DORVIK_THROW(ExceptionImpl, "一般"); }, 0},
      {"Dorvik::SystemException", &Dorvik::IID_SystemException,
       [] { errno = 0; g_line = __LINE__; DORVIK_THROW_SYSTEM("系统"); }, 0},
      {"Dorvik::NullException", &Dorvik::IID_NullException,
       [] { g_line = __LINE__; DORVIK_THROW(NullExceptionImpl, "空"); }, 0},
      {"Dorvik::ArgumentException", &Dorvik::IID_ArgumentException,
       [] { g_line = __LINE__; DORVIK_THROW(ArgumentExceptionImpl, "参数"); }, 0},
      {"Dorvik::ArgumentNullException", &Dorvik::IID_ArgumentNullException,
       [] { g_line = __LINE__; DORVIK_THROW(ArgumentNullExceptionImpl, "空参数"); }, 0},
  };
  return cases;
}

// Every kind's own id, so each case checks that it answers its own and refuses the other four, its
// bases among them.
const Dorvik::GUID* const kAllExceptionIds[] = {&Dorvik::IID_Exception, &Dorvik::IID_SystemException,
                                                &Dorvik::IID_NullException, &Dorvik::IID_ArgumentException,
                                                &Dorvik::IID_ArgumentNullException};

TEST(DorvikException, EachKindNamesItselfAndAnswersOnlyItsOwnIdAndIUnknown) {
  for (const ExceptionCase& c : ExceptionCases()) {
    SCOPED_TRACE(c.typeName);
    bool caught = false;
    try {
      c.raise();
    } catch (Dorvik::Exception& e) {
      caught = true;
      EXPECT_EQ(e.GetTypeName(), c.typeName);
      EXPECT_EQ(e.GetSourceLine(), g_line);
      EXPECT_TRUE(e.GetSourceFile().ends_with("dorvik_test.cpp")) << e.GetSourceFile();
      EXPECT_EQ(e.GetErrorCode(), 0);
      // Preset to a non-null value so the test sees QueryInterface write the pointer, or null on
      // refusal.
      void* view = reinterpret_cast<void*>(1);
      EXPECT_EQ(e.QueryInterface(Dorvik::IID_IUnknown, &view), Dorvik::S_OK);
      EXPECT_EQ(view, static_cast<void*>(&e));
      for (const Dorvik::GUID* id : kAllExceptionIds) {
        view = reinterpret_cast<void*>(1);
        Dorvik::HRESULT expected = id == c.ownId ? Dorvik::S_OK : Dorvik::E_NOINTERFACE;
        EXPECT_EQ(e.QueryInterface(*id, &view), expected);
        EXPECT_EQ(view, expected == Dorvik::S_OK ? static_cast<void*>(&e) : nullptr);
      }
      // A null out pointer is refused with E_INVALIDARG.
      EXPECT_EQ(e.QueryInterface(*c.ownId, nullptr), Dorvik::E_INVALIDARG);
    }
    // Fails if raise threw nothing or threw something else, since only Dorvik::Exception is
    // caught.
    EXPECT_TRUE(caught);
  }
}

// A concrete kind is caught through its abstract bases while still reporting its own type name.
TEST(DorvikException, AbstractKindsCatchTheirDescendants) {
  try {
    DORVIK_THROW(ArgumentNullExceptionImpl, "component");
  } catch (Dorvik::ArgumentException& e) {
    EXPECT_EQ(e.GetMessageText(), "component");
    EXPECT_EQ(e.GetTypeName(), "Dorvik::ArgumentNullException");
  }
  try {
    DORVIK_THROW(NullExceptionImpl, "Component.object");
  } catch (Dorvik::ApplicationException& e) {
    EXPECT_EQ(e.GetTypeName(), "Dorvik::NullException");
  }
  EXPECT_THROW(DORVIK_THROW(ExceptionImpl, "x"), Dorvik::Exception);
}

TEST(DorvikException, SystemExceptionCarriesTheFailedCallsErrno) {
  // Opening a path that does not exist leaves errno at ENOENT.
  int fd = open((testenv::Root() + "/no/such/file").c_str(), O_RDONLY);
  ASSERT_EQ(fd, -1);
  try {
    // Building the message may touch errno; the code is the open's.
    DORVIK_THROW_SYSTEM(std::string(4096, 'x') + " 打不开");
  } catch (const Dorvik::SystemException& e) {
    EXPECT_EQ(e.GetErrorCode(), ENOENT);
  }
}

TEST(DorvikException, CopiesKeepEveryField) {
  // Built with count 1; after AddRef it is 2, the copy takes 2, and its AddRef returns 3.
  Dorvik::SystemExceptionImpl original("f.cpp", 12, "消息", EACCES);
  original.AddRef();
  Dorvik::SystemExceptionImpl copy(original);
  EXPECT_EQ(copy.GetSourceFile(), "f.cpp");
  EXPECT_EQ(copy.GetSourceLine(), 12);
  EXPECT_EQ(copy.GetMessageText(), "消息");
  EXPECT_EQ(copy.GetErrorCode(), EACCES);
  EXPECT_EQ(copy.AddRef(), 3);  // the count was copied too
}

TEST(FormatMessageArgs, ReplacesOneDigitPlaceholders) {
  struct Case {
    const char* pattern;
    std::initializer_list<std::string_view> args;
    const char* expected;
  };
  // Only {d} with one digit is replaced; "{10}", "{a}", an unclosed "{0" and spaced forms stay, a
  // digit past the arguments becomes empty, and "{{0}}" gives "{x}" since braces have no escape.
  const Case cases[] = {
      {"加载组件失败，路径：{0}", {"Bindery.dll"}, "加载组件失败，路径：Bindery.dll"},
      {"参数configFileName指定的路径\"{0}\"无效", {"/a/b.xml"}, "参数configFileName指定的路径\"/a/b.xml\"无效"},
      {"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
      {"{0}{0}", {"x"}, "xx"},
      {"no placeholder", {"x"}, "no placeholder"},
      {"{10} and {a} and {0", {"x"}, "{10} and {a} and {0"},
      {"{ 0} {0 }", {"x"}, "{ 0} {0 }"},
      {"missing {3}.", {"x"}, "missing ."},
      {"{0}", {""}, ""},
      {"", {"x"}, ""},
      {"{{0}}", {"x"}, "{x}"},
      {"尾{0}", {"中文"}, "尾中文"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dorvik::FormatMessageArgs(c.pattern, c.args), c.expected) << c.pattern;
  }
}

TEST(ResolveComponentPath, WalksUpAndAppendsBothSeparators) {
  struct Case {
    const char* folder;
    const char* file;
    const char* expected;
  };
  // Backslashes become '/', each leading ".." drops one folder level and stops at the root, and a
  // ".dll" file of any case becomes lib<name>.so. Other files keep their names, an absolute file
  // still lands under the folder, and a file of only ".." gives empty.
  const Case cases[] = {
      {"/a/b/c", "..\\..\\x.dll", "/a/libx.so"},
      {"/a/b/c", "sub\\x.dll", "/a/b/c/sub/libx.so"},
      {"/a/b/c", "sub/x.dll", "/a/b/c/sub/libx.so"},
      {"/a/b/c", "..\\..", ""},
      {"/a/b/c", "..", ""},
      {"/opt/brelo/vuRaduviv", "..\\vuRaduviv\\Pagehost.dll", "/opt/brelo/vuRaduviv/libPagehost.so"},
      {"/opt/brelo/vuRaduviv", "Bindery.dll", "/opt/brelo/vuRaduviv/libBindery.so"},
      {"/opt/brelo/vuRaduviv", "Bindery_d.DLL", "/opt/brelo/vuRaduviv/libBindery_d.so"},
      {"/opt/brelo/vuRaduviv", "config\\external.js", "/opt/brelo/vuRaduviv/config/external.js"},
      {"/opt/brelo/vuRaduviv", "libready.so", "/opt/brelo/vuRaduviv/libready.so"},
      {"/opt/brelo/vuRaduviv", "/usr/lib/x.dll", "/opt/brelo/vuRaduviv/usr/lib/libx.so"},
      {"/opt/brelo/vuRaduviv/", "x.dll", "/opt/brelo/vuRaduviv/libx.so"},
      {"/a", "..\\..\\..\\x.dll", "/libx.so"},
      {"/a/b", "..\\x\\..\\y.dll", "/a/x/../liby.so"},  // ".." counts only at the start
      {"/a/b", ".dll", "/a/b/.dll"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dorvik::ResolveComponentPath(c.folder, c.file), c.expected) << c.folder << " + " << c.file;
  }
}

// The process context is shared by the whole process, so each test clears it to keep it from
// reaching the next.
class HelperTest : public testing::Test {
 protected:
  void TearDown() override { Helper::ClearProcessContext(); }
};

// Without a context, directories and name come from the running test executable, and the
// one-argument ResolveComponentPath uses that folder.
TEST_F(HelperTest, WithoutAContextTheExecutableAnswers) {
  EXPECT_EQ(Helper::GetModuleDirectory(), testenv::ExecutableDir());
  EXPECT_EQ(Helper::GetExeDirectory(), testenv::ExecutableDir());
  EXPECT_EQ(Helper::GetExeFileName(), "component_framework_test");
  EXPECT_EQ(Dorvik::ResolveComponentPath("Bindery.dll"), testenv::ExecutableDir() + "/libBindery.so");
}

TEST_F(HelperTest, AHandedOverContextAnswersForTheWholeProcess) {
  // The trailing slash of the folder is dropped, and the one-argument path resolution walks up
  // from it.
  Helper::SetProcessContext("resurl=http://x sectedsection=1 projname=中文 settype=2", "/opt/host/vuRaduviv/",
                            "tasklane");
  EXPECT_EQ(Helper::GetCommandText(), "resurl=http://x sectedsection=1 projname=中文 settype=2");
  EXPECT_EQ(Helper::GetModuleDirectory(), "/opt/host/vuRaduviv");
  EXPECT_EQ(Helper::GetExeDirectory(), "/opt/host/vuRaduviv");
  EXPECT_EQ(Helper::GetExeFileName(), "tasklane");
  EXPECT_EQ(Dorvik::ResolveComponentPath("..\\x.dll"), "/opt/host/libx.so");

  // A context with no command text and no name: the command text is empty, and the name falls back
  // to the executable's.
  Helper::SetProcessContext("", "/other");
  EXPECT_EQ(Helper::GetCommandText(), "");
  EXPECT_EQ(Helper::GetExeFileName(), "component_framework_test");

  Helper::ClearProcessContext();
  // Clearing goes back to the executable.
  EXPECT_EQ(Helper::GetExeDirectory(), testenv::ExecutableDir());
}

TEST_F(HelperTest, WithoutAContextTheProcesssOwnCommandTextIsReadOnce) {
  // Handed over in the environment, as our programs pass a credential.
  setenv(win::kCommandTextVariable, "token=秘密 x", 1);
  EXPECT_EQ(Helper::GetCommandText(), "token=秘密 x");
  // The first read takes the variable out of the environment; the later read answers from what was
  // kept.
  EXPECT_EQ(std::getenv(win::kCommandTextVariable), nullptr);
  EXPECT_EQ(Helper::GetCommandText(), "token=秘密 x");
}

}  // namespace
