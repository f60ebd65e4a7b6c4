// The recognition object and the library boundary: the exported functions
// of libmarksight.so, the vtable slots the main program calls by, the work
// folder and database path, the card query, and the learning operations on
// images they cannot learn from (learning from cards: marksight_learning_test).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

#include "testing/test_env.h"
#include "vezezevora/card_database.h"
#include "vezezevora/marksight.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/result_json.h"
#include "vezezevora/tests/marksight_test_support.h"
#include "vezezevora/vezezevora_h.h"
#include "testing/tree_paths.h"

namespace {

// The library the build made, found at run time.
const std::string& BuiltLibraryFile() {
  // The build path is resolved on the first call and the same string is returned to every test
  // after that.
  static const std::string path = testenv::BuildPath(MARKSIGHT_LIBRARY_PATH);
  return path;
}


using marksight_test::ScopedWorkingDirectory;

// The exact text QueryCard gives when no template is found: ret 0, an empty message and an empty
// data object, compared byte for byte, so field order and spacing matter.
constexpr const char* kEmptyQuery = "{\"ret\":0,\"msg\":\"\",\"data\":{}}";

// On this ABI a pointer to a virtual member holds 1 + the byte offset of its
// vtable slot.
template <typename Member>
long SlotOf(Member member) {
  // Mirrors the two words of a member-function pointer in the Itanium C++ ABI: the function word,
  // which for a virtual holds 1 plus the vtable byte offset, and the this-adjustment; the
  // static_assert stops the copy if the sizes differ.
  struct Representation {
    uintptr_t pointer;
    ptrdiff_t adjustment;
  };
  static_assert(sizeof(Member) == sizeof(Representation));
  Representation representation;
  std::memcpy(&representation, &member, sizeof representation);
  // Example on a 64-bit build: slot 3 is stored as 1 + 24 = 25, and (25 - 1) / 8 gives 3.
  return static_cast<long>((representation.pointer - 1) / sizeof(void*));
}

// The main program calls the interface by vtable slot, so each operation must stay at this index;
// reordering or inserting a virtual in CVezezeVoraI shifts every later slot and breaks callers
// built against the old order.
TEST(MarksightBoundary, OperationsKeepTheirSlots) {
  EXPECT_EQ(SlotOf(&CVezezeVoraI::QueryCard), 0);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::RecognizeJson), 1);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::RecognizeJsonAt), 2);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::Recognize), 3);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::SetWorkDir), 4);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::SetDbPath), 5);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::FindCornersJson), 6);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::FindCorners), 7);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::ShowCorners), 8);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::LearnTemplate), 9);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::LearnTemplateNoSave), 10);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::AnalyzeTemplate), 11);
  EXPECT_EQ(SlotOf(&CVezezeVoraI::CloseWindows), 12);
  // Needed because the main program deletes the object through a CVezezeVoraI pointer, as the test
  // below does.
  EXPECT_TRUE(std::has_virtual_destructor_v<CVezezeVoraI>);
}

class MarksightLibrary : public testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every symbol at load, so an unresolved reference fails here with the
    // dlerror text rather than at the first call.
    handle_ = dlopen(BuiltLibraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    // The handle is null when the assertion in SetUp failed, and TearDown still runs in that case.
    if (handle_) dlclose(handle_);
  }
  void* handle_ = nullptr;
};

TEST_F(MarksightLibrary, CreatesDrivesAndReleasesAnObject) {
  // The entry points are found by their plain C names, and the casts give them the signatures the
  // main program calls them with.
  auto create = reinterpret_cast<CVezezeVoraI* (*)()>(dlsym(handle_, "CreateAnswerCdObject"));
  auto release = reinterpret_cast<int (*)(void*)>(dlsym(handle_, "ReleaseAnswerCdObject"));
  ASSERT_NE(create, nullptr);
  ASSERT_NE(release, nullptr);
  // Releasing a null pointer must succeed with 0.
  EXPECT_EQ(release(nullptr), 0);

  // A fresh object opens mksd.db in the current directory when queried, so the test runs in a
  // scratch folder.
  ScopedWorkingDirectory cwd;
  CVezezeVoraI* object = create();
  ASSERT_NE(object, nullptr);
  std::string json;
  // A null image path means lookup only, and nothing is stored under this id, so the empty answer
  // comes back.
  EXPECT_EQ(object->QueryCard(nullptr, "a1", &json), 0);
  EXPECT_EQ(json, kEmptyQuery);
  // Folder names long enough to live on the heap: when a release or delete
  // skipped the destructor, the leak check of the sanitizer build says so.
  const std::string longName = "a-work-folder-whose-name-does-not-fit-in-a-short-string";
  EXPECT_EQ(object->SetWorkDir(longName.c_str(), 0), 0);
  EXPECT_EQ(release(object), 0);

  // The main program deletes the object itself through the interface.
  CVezezeVoraI* deleted = create();
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(deleted->SetWorkDir(longName.c_str(), 12345), 0);
  // This delete relies on the virtual destructor checked in the slot test; both the release path
  // and the delete path must run it.
  delete deleted;
}

TEST_F(MarksightLibrary, ExportsOnlyTheTwoEntryPoints) {
  // nm -D --defined-only lists the symbols the library defines in its dynamic table, one per line,
  // with the name last.
  const std::string command = std::string("nm -D --defined-only ") + BuiltLibraryFile().c_str();
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::vector<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string text(line);
    const size_t last = text.find_last_of(' ');
    // The name runs from after the last space up to, but not including, the trailing newline. For
    // example, in "0000000000012340 T CreateAnswerCdObject\n" it starts at index 19.
    names.push_back(text.substr(last + 1, text.size() - last - 2));
  }
  // The list is sorted so nm's output order does not matter; any extra defined symbol makes the
  // vectors differ.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CreateAnswerCdObject", "ReleaseAnswerCdObject"}));
}

TEST(SetWorkDir, AppendsTheSeparatorAndKeepsTheJobIdText) {
  const std::string root = testenv::MakeTempDir("work");
  CVezezeVoraH object;
  // A job id of 0 on a fresh object gives empty job-id text, and the separator is added to the
  // folder.
  EXPECT_EQ(object.SetWorkDir(root.c_str(), 0), 0);
  EXPECT_EQ(object.workDir(), root + "/");
  EXPECT_EQ(object.jobIdText(), "");

  // A null folder keeps the stored folder and only updates the job id.
  EXPECT_EQ(object.SetWorkDir(nullptr, 7), 0);
  EXPECT_EQ(object.workDir(), root + "/");
  EXPECT_EQ(object.jobIdText(), "7");

  // A trailing slash is kept without being doubled, and the largest 32-bit unsigned value is
  // printed in full.
  EXPECT_EQ(object.SetWorkDir((root + "/new/").c_str(), 4294967295u), 0);  // one level is made
  EXPECT_EQ(object.workDir(), root + "/new/");
  EXPECT_EQ(object.jobIdText(), "4294967295");
  struct stat info {};
  EXPECT_EQ(stat((root + "/new").c_str(), &info), 0);

  // Only one level is created, so this call fails with -1; the folder is still recorded with its
  // separator, and job id 0 leaves the previous text in place.
  EXPECT_EQ(object.SetWorkDir((root + "/a/b").c_str(), 0), -1);  // parent missing
  EXPECT_EQ(object.workDir(), root + "/a/b/");
  EXPECT_EQ(object.jobIdText(), "4294967295");

  rmdir((root + "/new").c_str());
  CVezezeVoraH other;
  EXPECT_EQ(other.SetWorkDir((root + "/again").c_str(), 0), 0);
  rmdir((root + "/again").c_str());
  // Passing a null folder re-creates the stored folder after it was removed.
  EXPECT_EQ(other.SetWorkDir(nullptr, 0), 0);  // re-made
  EXPECT_EQ(stat((root + "/again").c_str(), &info), 0);
}

TEST(SetWorkDir, EmptyFolderIsAFailure) {
  CVezezeVoraH object;
  // With nothing stored, a null folder fails, yet the nonzero job id is still recorded; the empty
  // string fails too, and its 0 keeps the "3".
  EXPECT_EQ(object.SetWorkDir(nullptr, 3), -1);
  EXPECT_EQ(object.SetWorkDir("", 0), -1);
  EXPECT_EQ(object.workDir(), "");
  EXPECT_EQ(object.jobIdText(), "3");
}

TEST(QueryCard, FreshObjectUsesMksdDbInTheCurrentDirectory) {
  ScopedWorkingDirectory cwd;
  CVezezeVoraH object;
  std::string json;
  EXPECT_EQ(object.QueryCard(nullptr, "ABC", &json), 0);
  EXPECT_EQ(json, kEmptyQuery);
  // The first query creates mksd.db even though nothing is stored in it, and it is the only entry
  // in the folder.
  EXPECT_EQ(testenv::FolderEntries(cwd.path()), std::vector<std::string>{"mksd.db"});

  ASSERT_EQ(SaveTemplateJson("mksd.db", "ABC", "{\"lwidth\":5}"), 0);
  EXPECT_EQ(object.QueryCard(nullptr, "abc", &json), 0);  // the id is upper-cased
  // The stored text is embedded unchanged as the value of filedetail.
  EXPECT_EQ(json, "{\"ret\":0,\"msg\":\"\",\"data\":{\"filedetail\":{\"lwidth\":5}}}");
}

TEST(QueryCard, StoredTemplateComesBackByteForByte) {
  const std::string db = testenv::MakeTempDir("db") + "/cards.db";
  CVezezeVoraH object;
  object.SetDbPath(db.c_str());
  CardTemplate learnt;
  learnt.lwidth = 3;
  learnt.toplines = {{cv::Rect(1, 2, 3, 4)}};
  const std::string templateJson = MakeTemplateJson(learnt);
  // The template is saved under an upper-case id at GetCardDbPath of the configured path, and the
  // query below gives the id in lower case.
  ASSERT_EQ(SaveTemplateJson(GetCardDbPath(db.c_str()), "D41D8CD98F00B204E9800998ECF8427E", templateJson), 0);
  std::string json;
  EXPECT_EQ(object.QueryCard(nullptr, "d41d8cd98f00b204e9800998ecf8427e", &json), 0);
  // The answer is the stored text spliced in as is, with no reparsing or reformatting.
  EXPECT_EQ(json, "{\"ret\":0,\"msg\":\"\",\"data\":{\"filedetail\":" + templateJson + "}}");
}

TEST(QueryCard, MalformedStoredTextIsNoTemplate) {
  const std::string db = GetCardDbPath((testenv::MakeTempDir("db") + "/cards.db").c_str());
  CVezezeVoraH object;
  object.SetDbPath(db.c_str());
  // Each text overwrites the row under "BAD". These include broken objects, an empty text, a bare
  // number, two objects in a row, and a trailing comma; none of them counts as a template.
  const std::string malformed[] = {"{", "{\"a\":1", "not json", "{not json}", "[1,]", "", "42", "{} {}"};
  for (const std::string& text : malformed) {
    ASSERT_EQ(SaveTemplateJson(db, "BAD", text), 0);
    std::string json;
    EXPECT_NO_THROW(EXPECT_EQ(object.QueryCard(nullptr, "bad", &json), 0)) << text;
    EXPECT_EQ(json, kEmptyQuery) << text;
  }
}

TEST(QueryCard, DatabaseTroubleStillAnswers) {
  const std::string folder = testenv::MakeTempDir("db");
  // Three bad locations are tried: a 2048-byte file that is not a database, a path under folders
  // that do not exist, and a directory. In each case the query returns 0 and replaces "old" with
  // the empty answer.
  testenv::WriteFile(folder + "/garbage.db", std::string(2048, 'g'));
  for (const std::string& path : {folder + "/garbage.db", folder + "/no/such/folder/x.db", folder}) {
    CVezezeVoraH object;
    object.SetDbPath(path.c_str());
    std::string json = "old";
    EXPECT_EQ(object.QueryCard(nullptr, "ID", &json), 0) << path;
    EXPECT_EQ(json, kEmptyQuery) << path;
  }
}

TEST(QueryCard, WithAnImageRecognisesAndLooksUpTheIdAsGiven) {
  const std::string db = GetCardDbPath((testenv::MakeTempDir("db") + "/cards.db").c_str());
  ASSERT_EQ(SaveTemplateJson(db, "ABC", "{\"lwidth\":5}"), 0);
  CVezezeVoraH object;
  object.SetDbPath(db.c_str());
  const std::string emptyRecord =
      "\"answercode\":\"\",\"version\":0,\"is7s5float\":0,\"answers\":[],\"answers_7s5\":[],\"answerfilelist\":[]";
  std::string json;
  // With an image, recognition runs first. A missing image gives 1000, which also appears as ret,
  // together with the empty record. The id is then looked up as given: "ABC" finds the template,
  // while "abc" and a null id add no filedetail.
  EXPECT_EQ(object.QueryCard("/missing.png", "ABC", &json), kResultImageNotLoaded);
  EXPECT_EQ(json, "{\"ret\":1000,\"msg\":\"\",\"data\":{" + emptyRecord + ",\"filedetail\":{\"lwidth\":5}}}");
  EXPECT_EQ(object.QueryCard("/missing.png", "abc", &json), kResultImageNotLoaded);
  EXPECT_EQ(json, "{\"ret\":1000,\"msg\":\"\",\"data\":{" + emptyRecord + "}}");
  EXPECT_EQ(object.QueryCard("/missing.png", nullptr, &json), kResultImageNotLoaded);
  EXPECT_EQ(json, "{\"ret\":1000,\"msg\":\"\",\"data\":{" + emptyRecord + "}}");
}

// What a learning operation leaves after a failure: the result, the JSON of
// the empty template, and no database file at either place a store would go.
struct LearningFailureCase {
  // Used in failure messages to name the case.
  std::string label;
  // A file path, a folder, an empty string or a server address.
  std::string image;
};

// The template JSON with every field zero or empty, which each learning call must hand back on
// failure.
constexpr const char* kEmptyTemplateJson =
    "{\"lwidth\":0,\"toprspan\":0,\"btrspan\":0,\"verbar\":[0,0,0,0],\"topbox\":[0,0,0,0],"
    "\"btbox\":[0,0,0,0],\"toplines\":[],\"btlines\":[],\"anchor\":[0,0,0,0]}";

// Runs the three learning operations twice, once with an empty database path and once with a path
// in a fresh folder. "old" is preset to show the output is overwritten. Afterwards, neither that
// file nor mksd.db in the scratch working folder may exist.
void ExpectLearningFailsAndStoresNothing(const std::string& image, const std::string& label) {
  ScopedWorkingDirectory cwd;
  const std::string elsewhere = testenv::MakeTempDir("db") + "/cards.db";
  for (const std::string& db : {std::string(), elsewhere}) {
    CVezezeVoraH object;
    object.SetDbPath(db.c_str());
    std::string json = "old";
    EXPECT_EQ(object.LearnTemplate(image.c_str(), &json, true), kResultFailed) << label;
    EXPECT_EQ(json, kEmptyTemplateJson) << label;
    json = "old";
    EXPECT_EQ(object.LearnTemplateNoSave(image.c_str(), &json), kResultFailed) << label;
    EXPECT_EQ(json, kEmptyTemplateJson) << label;
    // AnalyzeTemplate only returns a code, so only the code is checked.
    EXPECT_EQ(object.AnalyzeTemplate(image.c_str()), kResultFailed) << label;
  }
  struct stat info {};
  EXPECT_NE(stat(elsewhere.c_str(), &info), 0) << label << ": a database was made";
  const std::vector<std::string> left = testenv::FolderEntries(cwd.path());
  EXPECT_EQ(std::count(left.begin(), left.end(), "mksd.db"), 0) << label << ": a database was made";
}

TEST(TemplateLearning, ImageThatDoesNotLoadGivesTheEmptyTemplateAndStoresNothing) {
  const std::string folder = testenv::MakeTempDir("images");
  testenv::WriteFile(folder + "/garbage.png", std::string(300, 'x'));
  testenv::WriteFile(folder + "/empty.png", "");
  // A PNG signature over a cut-off file: the header can be read, the pixels not.
  const std::string png = marksight_test::EncodeImage(".png", marksight_test::UniformImage(40, 40, 255));
  testenv::WriteFile(folder + "/cut.png", png.substr(0, 40));
  const LearningFailureCase cases[] = {
      {"missing file", folder + "/missing.png"}, {"not an image", folder + "/garbage.png"},
      {"empty file", folder + "/empty.png"},     {"cut-off image", folder + "/cut.png"},
      {"a folder", folder},                      {"empty path", ""},
  };
  for (const LearningFailureCase& c : cases) ExpectLearningFailsAndStoresNothing(c.image, c.label);
}

// A blank image, and images too small to hold a card: the analysis cuts a
// 5-pixel margin off every side first, which leaves nothing of an image 10
// pixels or fewer wide or tall (a region of negative size for the image
// library if nothing stopped it before).
TEST(TemplateLearning, BlankAndTinyImagesAreNotLearnt) {
  const std::string folder = testenv::MakeTempDir("images");
  struct Size {
    int width, height, grey;
  };
  // An 11-pixel side leaves 11 - 5 - 5 = 1 pixel after the margins, and a 10-pixel side leaves 0.
  // The sizes cover both sides of that edge, one side tiny with the other large, and a 300 x 200
  // white image that has room but nothing on it.
  const Size sizes[] = {{1, 1, 0},     {9, 9, 0},    {10, 10, 0},  {10, 300, 0},
                        {300, 10, 0},  {11, 11, 0},  {10, 300, 255}, {300, 200, 255}};
  for (const Size& size : sizes) {
    const std::string label =
        std::to_string(size.width) + "x" + std::to_string(size.height) + " grey " + std::to_string(size.grey);
    // Size and grey go into the file name, so each case writes its own file.
    const std::string path = folder + "/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "_" +
                             std::to_string(size.grey) + ".png";
    testenv::WriteFile(path, marksight_test::EncodeImage(
                                 ".png", marksight_test::UniformImage(size.width, size.height, size.grey)));
    ExpectLearningFailsAndStoresNothing(path, label);
  }
}

TEST(TemplateLearning, AddressThatServesNoImageIsNotLearnt) {
  marksight_test::LoopbackServer server([](const httplib::Request&, httplib::Response& response) {
    // Every request gets a 404, whatever the target.
    response.status = 404;
  });
  ExpectLearningFailsAndStoresNothing(server.base() + "/cards/blank.png", "404 address");
  // A non-empty target list shows the address was fetched over HTTP and not turned away for its
  // form.
  EXPECT_FALSE(server.targets().empty()) << "the address was never fetched";
}

}  // namespace
