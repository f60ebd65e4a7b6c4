// Tests of CMarkup: walking small documents, refusing malformed ones,
// editing at the position, and loading and saving files.
#include "platform/markup/markup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "testing/test_env.h"

namespace {

namespace fs = std::filesystem;

// Lists the plain file names in a folder, sorted, so a test can compare the whole folder with an
// expected list and show that Save, successful or failed, leaves no extra file behind.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Each walk moves through its document and records what it meets.
struct WalkCase {
  // `what` labels the case in failure messages. `walk` gets the freshly parsed document and
  // returns a record of what it met, which is compared with `expected`.
  const char* what;
  std::string doc;
  std::function<std::string(CMarkup&)> walk;
  std::string expected;
};

// Calls FindElem repeatedly at the current level and appends "name=data;" for each match. Because
// a failed find leaves the position alone, the loop ends once nothing after the position matches.
// For example, "<a>1</a><b>2</b>" with an empty name gives "a=1;b=2;".
std::string AllAtLevel(CMarkup& xml, const std::string& name) {
  std::string seen;
  while (xml.FindElem(name)) seen += xml.GetTagName() + "=" + xml.GetData() + ";";
  return seen;
}

// Each case must parse, then its walk must yield the expected record. The cases cover matching by
// name, skipping comments, non-ASCII names, the position after failed finds, child positions,
// level changes and decoding.
TEST(MarkupWalk, TableOfSmallDocuments) {
  const std::vector<WalkCase> cases = {
      {"users in document order",
       "<UserIdList><user id=\"1\"/><user id=\"22\"/><other/><user id=\"3\"/></UserIdList>",
       [](CMarkup& x) {
         std::string ids;
         // The walk enters the root first, so the user finds run among its children. `other` is
         // skipped because the name must match exactly.
         x.FindElem("UserIdList");
         x.IntoElem();
         while (x.FindElem("user")) ids += x.GetAttrib("id") + ",";
         return ids;
       },
       "1,22,3,"},
      {"any name skips comments and blank text",
       "<a>1</a>\n  <!-- note -->\n<b>2</b>", [](CMarkup& x) { return AllAtLevel(x, ""); },
       "a=1;b=2;"},
      {"several top-level elements with Chinese names",
       "<开机启动>1</开机启动><本地头像>/头像/张.png</本地头像><homeworkurl/>",
       [](CMarkup& x) { return AllAtLevel(x, ""); },
       "开机启动=1;本地头像=/头像/张.png;homeworkurl=;"},
      {"names are case-sensitive", "<User id=\"1\"/><user id=\"2\"/>",
       [](CMarkup& x) { return AllAtLevel(x, "user"); }, "user=;"},
      {"a failed find keeps the position", "<a>1</a><b>2</b>",
       [](CMarkup& x) {
         // After "b" is found, the search for "zzz" fails and GetTagName still reports b, so the
         // main position was not cleared.
         x.FindElem("b");
         bool found = x.FindElem("zzz");
         return std::string(found ? "found " : "not found ") + x.GetTagName();
       },
       "not found b"},
      {"child finds go forward", "<r><x>1</x><y>2</y><x>3</x></r>",
       [](CMarkup& x) {
         std::string seen;
         // FindChildElem moves forward among r's children. The first call stops at the first x
         // (1), the second skips y and stops at the second x (3), and the third fails and leaves
         // the child position on that x.
         x.FindElem();
         while (x.FindChildElem("x")) seen += x.GetChildData();
         return seen + (x.GetChildTagName() == "x" ? " at x" : " moved");
       },
       "13 at x"},
      {"child find without a main position takes the first element", "<first><c>v</c></first><second/>",
       [](CMarkup& x) { return x.FindChildElem("c") ? x.GetTagName() + "/" + x.GetChildData() : "none"; },
       "first/v"},
      {"into the child position, on, and out again", "<r><x>1</x><y>2</y><z>3</z></r><s/>",
       [](CMarkup& x) {
         // Trace: the child y becomes the main position, so the tag is y. FindElem goes on to z.
         // OutOfElem returns to r with z as its child position. The next top-level find reaches s,
         // giving "yzrzs".
         x.FindElem("r");
         x.FindChildElem("y");
         x.IntoElem();
         std::string seen = x.GetTagName();
         x.FindElem();
         seen += x.GetTagName();
         x.OutOfElem();
         seen += x.GetTagName() + x.GetChildTagName();
         x.FindElem();
         return seen + x.GetTagName();
       },
       "yzrzs"},
      {"into an element without a child position starts before its first child",
       "<r><x/><y/></r>",
       [](CMarkup& x) {
         // No FindChildElem came first, so IntoElem starts before r's first child and AllAtLevel
         // sees both x and y.
         x.FindElem();
         x.IntoElem();
         return AllAtLevel(x, "");
       },
       "x=;y=;"},
      {"no way out of the top level, none into nothing", "<a/>",
       [](CMarkup& x) {
         // At the top level there is no parent to leave, and with no element found yet there is
         // nothing to enter, so both calls fail.
         std::string r = x.OutOfElem() ? "out " : "stay ";
         r += x.IntoElem() ? "in" : "no-in";
         return r;
       },
       "stay no-in"},
      {"reset goes back to the start", "<a/><b/>",
       [](CMarkup& x) {
         x.FindElem("b");
         x.ResetPos();
         x.FindElem();
         return x.GetTagName();
       },
       "a"},
      {"entities, character references and CDATA are decoded",
       "<t>&lt;&amp;&gt;&quot;&apos;&#x4E2D;&#25991;<![CDATA[<raw>]]></t>",
       [](CMarkup& x) {
         x.FindElem();
         return x.GetData();
       },
       "<&>\"'中文<raw>"},
      {"an element with child elements has no data", "<p>text<c/>more</p>",
       [](CMarkup& x) {
         // Once an element has a child element, GetData returns empty rather than the text around
         // that child.
         x.FindElem();
         return "[" + x.GetData() + "]";
       },
       "[]"},
      {"missing attribute reads empty", "<u id=\"7\" name=\"\"/>",
       [](CMarkup& x) {
         // A missing attribute and one set to the empty string both read as empty, so GetAttrib
         // alone cannot tell them apart.
         x.FindElem();
         return x.GetAttrib("id") + "|" + x.GetAttrib("name") + "|" + x.GetAttrib("token");
       },
       "7||"},
      {"byte-order mark and declaration are fine",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config><component file=\"a.so\"/></config>",
       [](CMarkup& x) {
         // The byte-order mark and the declaration before the root are not treated as content
         // outside the element.
         x.FindElem("config");
         x.FindChildElem("component");
         return x.GetChildAttrib("file");
       },
       "a.so"},
  };
  // A fresh CMarkup per case, so no position or error carries over from one case to the next.
  for (const WalkCase& c : cases) {
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc(c.doc)) << c.what << ": " << xml.GetError();
    EXPECT_EQ(c.walk(xml), c.expected) << c.what;
  }
}

struct MalformedCase {
  std::string doc;
  std::string reason;  // a word the error must carry
};

// Each case first loads "<old/>". This shows that a refused text also discards the earlier
// document: no element is found afterwards and GetDoc is empty, not the old text.
TEST(MarkupParse, MalformedTextIsRefusedWithAReason) {
  const std::vector<MalformedCase> cases = {
      {"<a>", "mismatch"},
      {"<a></b>", "mismatch"},
      {"<a><b></a></b>", "mismatch"},
      {"<a b=1/>", "attribute"},
      {"<a b='1'c='2'/>", "attribute"},
      {"<a x='1' x='2'/>", "twice"},
      {"<1a/>", "tag"},
      {"<a/>trailing junk", "outside"},
      {"leading junk<a/>", "outside"},
      {"<!-- only a comment -->", "no element"},
      {"   \n ", "no element"},
      {"<a><!-- open comment </a>", "comment"},
      {"<a><![CDATA[never closed</a>", "CDATA"},
      {"<UserIdList><user id=\"1\" name=\"", "attribute"},
  };
  for (const MalformedCase& c : cases) {
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc("<old/>"));
    EXPECT_FALSE(xml.SetDoc(c.doc)) << c.doc;
    EXPECT_NE(xml.GetError().find(c.reason), std::string::npos) << c.doc << " -> " << xml.GetError();
    EXPECT_FALSE(xml.IsWellFormed()) << c.doc;
    EXPECT_FALSE(xml.FindElem()) << "nothing of a refused document stays: " << c.doc;
    EXPECT_EQ(xml.GetDoc(), "") << c.doc;
  }
}

// Builds `depth` nested empty "a" elements; Nested(2) is "<a><a></a></a>".
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

// 200 levels parse and their written form reads back. 100000 levels are refused with an error
// mentioning nesting, so the bound lies between the two.
TEST(MarkupParse, NestingDepthIsBounded) {
  CMarkup xml;
  EXPECT_TRUE(xml.SetDoc(Nested(200))) << xml.GetError();
  EXPECT_TRUE(CMarkup().SetDoc(xml.GetDoc())) << "what we write we can read";
  EXPECT_FALSE(xml.SetDoc(Nested(100000)));
  EXPECT_NE(xml.GetError().find("nested"), std::string::npos) << xml.GetError();
}

TEST(MarkupParse, ErrorNamesTheLine) {
  CMarkup xml;
  EXPECT_FALSE(xml.SetDoc("<a>\n  <b>\n</a>\n"));
  EXPECT_NE(xml.GetError().find("line 3"), std::string::npos) << xml.GetError();
}

TEST(MarkupParse, EmptyTextStartsAnEmptyDocument) {
  CMarkup xml;
  ASSERT_TRUE(xml.SetDoc("<a/>"));
  // Empty text is accepted but holds no element, so IsWellFormed stays false until AddElem creates
  // a root.
  EXPECT_TRUE(xml.SetDoc(""));
  EXPECT_FALSE(xml.IsWellFormed());
  EXPECT_FALSE(xml.FindElem());
  EXPECT_TRUE(xml.AddElem("root"));
  EXPECT_TRUE(xml.IsWellFormed());
}

// After OutOfElem the main position is UserIdList again, so Pswd is added after it at the top
// level. The expected text shows the written form: one element per line, children indented by a
// tab, empty elements written as "<name ... />", a newline after each element, and '<' in data
// escaped.
TEST(MarkupEdit, BuildsTheDocumentInCallOrder) {
  CMarkup xml;
  ASSERT_TRUE(xml.AddElem("UserIdList"));
  ASSERT_TRUE(xml.IntoElem());
  ASSERT_TRUE(xml.AddElem("user"));
  ASSERT_TRUE(xml.SetAttrib("id", "1"));
  ASSERT_TRUE(xml.SetAttrib("name", "a"));
  ASSERT_TRUE(xml.AddElem("user"));
  ASSERT_TRUE(xml.SetAttrib("id", "2"));
  ASSERT_TRUE(xml.OutOfElem());
  ASSERT_TRUE(xml.AddElem("Pswd", "x<y"));
  EXPECT_EQ(xml.GetDoc(),
            "<UserIdList>\n"
            "\t<user id=\"1\" name=\"a\" />\n"
            "\t<user id=\"2\" />\n"
            "</UserIdList>\n"
            "<Pswd>x&lt;y</Pswd>\n");
}

// AddChildElem inserts b right after the child position a, not at the end. Setting z a second time
// changes its value in place, so z stays ahead of y.
TEST(MarkupEdit, AddsAfterThePositionAndKeepsAttributeOrder) {
  CMarkup xml;
  ASSERT_TRUE(xml.SetDoc("<r><a/><c/></r>"));
  xml.FindElem("r");
  xml.FindChildElem("a");
  ASSERT_TRUE(xml.AddChildElem("b", "2"));
  ASSERT_TRUE(xml.SetChildAttrib("z", "1"));
  ASSERT_TRUE(xml.SetChildAttrib("y", "2"));
  ASSERT_TRUE(xml.SetChildAttrib("z", "3"));  // existing: stays first
  EXPECT_EQ(xml.GetDoc(), "<r>\n\t<a />\n\t<b z=\"3\" y=\"2\">2</b>\n\t<c />\n</r>\n");
}

TEST(MarkupEdit, ValuesSurviveWritingAndReading) {
  // These values exercise escaping of markup characters, a literal "]]>", tabs and newlines,
  // surrounding spaces, a four-byte UTF-8 character and the empty string.
  const std::vector<std::string> values = {
      "张老师", "a&b<c>d\"e'f", "two\nlines\tand tab", "  padded  ", "]]>", "😀 emoji", "",
  };
  for (const std::string& value : values) {
    CMarkup out;
    ASSERT_TRUE(out.AddElem("e", value));
    ASSERT_TRUE(out.SetAttrib("v", value));
    CMarkup in;
    ASSERT_TRUE(in.SetDoc(out.GetDoc())) << in.GetError();
    ASSERT_TRUE(in.FindElem("e"));
    EXPECT_EQ(in.GetAttrib("v"), value);
    // Data is compared only when the value has a non-space character, so the empty value is
    // checked through its attribute alone.
    if (value.find_first_not_of(' ') != std::string::npos) {
      EXPECT_EQ(in.GetData(), value);
    }
  }
}

// Every refusal must leave the document unchanged, which is checked by comparing GetDoc with the
// text taken before any call.
TEST(MarkupEdit, RefusesWhatWouldBreakTheFile) {
  CMarkup xml;
  ASSERT_TRUE(xml.SetDoc("<r><c/></r>"));
  const std::string before = xml.GetDoc();
  // Right after SetDoc nothing has been found, so there is no main position to take an attribute.
  EXPECT_FALSE(xml.SetAttrib("id", "1")) << "no main position yet";
  xml.FindElem("r");
  // Each name is refused both as an element and as an attribute: empty, starting with a digit or
  // hyphen, or holding a space, '<', '/' or '='. The error must mention "name".
  for (const std::string bad : {"", "1a", "a b", "a<b", "a/b", "a=b", "-x"}) {
    EXPECT_FALSE(xml.AddElem(bad)) << bad;
    EXPECT_FALSE(xml.SetAttrib(bad, "v")) << bad;
    EXPECT_NE(xml.GetError().find("name"), std::string::npos) << bad;
  }
  // The string is built with an explicit length of 3 so it keeps its NUL byte, and a value holding
  // that byte is refused.
  EXPECT_FALSE(xml.SetAttrib("id", std::string("a\0b", 3)));
  EXPECT_FALSE(xml.SetData("text")) << "r has a child element";
  EXPECT_EQ(xml.GetDoc(), before);
}

TEST(MarkupEdit, SetDataReplacesTheText) {
  CMarkup xml;
  // SetData replaces all of a's text, including the comment between its two pieces, and gives the
  // empty b its first text.
  ASSERT_TRUE(xml.SetDoc("<a>old<!--c-->text</a><b/>"));
  xml.FindElem("a");
  ASSERT_TRUE(xml.SetData("new"));
  xml.FindElem("b");
  ASSERT_TRUE(xml.SetData("filled"));
  EXPECT_EQ(xml.GetDoc(), "<a>new</a>\n<b>filled</b>\n");
}

// Removing during a FindElem loop: after id 2 is removed the position moves back to id 1, so the
// next find reaches id 3 and no element is skipped.
TEST(MarkupEdit, RemovingKeepsTheWalkGoing) {
  CMarkup xml;
  ASSERT_TRUE(xml.SetDoc("<u id=\"1\"/><u id=\"2\"/><u id=\"3\"/><r><c n=\"1\"/><c n=\"2\"/></r>"));
  std::string kept;
  while (xml.FindElem("u")) {
    if (xml.GetAttrib("id") == "2") {
      ASSERT_TRUE(xml.RemoveElem());
    } else {
      kept += xml.GetAttrib("id");
    }
  }
  EXPECT_EQ(kept, "13");
  xml.ResetPos();
  xml.FindElem("r");
  xml.FindChildElem("c");
  // The first c has no earlier sibling, yet after removing it the next FindChildElem still reaches
  // the c that followed it.
  ASSERT_TRUE(xml.RemoveChildElem());
  EXPECT_TRUE(xml.FindChildElem("c"));
  EXPECT_EQ(xml.GetChildAttrib("n"), "2");
  EXPECT_EQ(xml.GetDoc(), "<u id=\"1\" />\n<u id=\"3\" />\n<r>\n\t<c n=\"2\" />\n</r>\n");
}

// The second Save overwrites the first file. Afterwards the folder must hold only the target, so
// neither write leaves a temporary file.
TEST(MarkupFile, SaveAndLoadRoundTripLeavesOnlyTheFile) {
  const std::string folder = testenv::MakeTempDir("xml");
  const std::string path = folder + "/LoginConfig.xml";
  CMarkup out;
  ASSERT_TRUE(out.AddElem("UserIdList"));
  ASSERT_TRUE(out.AddChildElem("user"));
  ASSERT_TRUE(out.SetChildAttrib("name", "王老师"));
  ASSERT_TRUE(out.Save(path)) << out.GetError();
  ASSERT_TRUE(out.SetChildAttrib("name", "李老师"));
  ASSERT_TRUE(out.Save(path)) << "replacing an existing file";

  const std::string bytes = testenv::ReadFile(path);
  // rfind with a start of 0 tests for a prefix: the file must begin directly with the root tag.
  EXPECT_EQ(bytes.rfind("<UserIdList>", 0), 0u) << "no byte-order mark, no declaration: " << bytes;
  CMarkup in;
  ASSERT_TRUE(in.Load(path)) << in.GetError();
  // Called without a main position, FindChildElem takes the first top-level element, here
  // UserIdList.
  ASSERT_TRUE(in.FindChildElem("user"));
  EXPECT_EQ(in.GetChildAttrib("name"), "李老师");
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"LoginConfig.xml"});
}

// The target path is a symbolic link to a file in another folder. Save must replace the link
// itself with a regular file and leave the linked file's content unchanged, as a rename into place
// does.
TEST(MarkupFile, SaveReplacesALinkInsteadOfWritingThroughIt) {
  const std::string folder = testenv::MakeTempDir("xml");
  const std::string outside = testenv::MakeTempDir("outside") + "/victim.txt";
  testenv::WriteFile(outside, "keep me");
  fs::create_symlink(outside, folder + "/settings.xml");
  CMarkup xml;
  ASSERT_TRUE(xml.AddElem("a"));
  ASSERT_TRUE(xml.Save(folder + "/settings.xml")) << xml.GetError();
  EXPECT_EQ(testenv::ReadFile(outside), "keep me");
  EXPECT_FALSE(fs::is_symlink(folder + "/settings.xml"));
}

TEST(MarkupFile, SaveIntoAMissingFolderFailsCleanly) {
  const std::string folder = testenv::MakeTempDir("xml");
  CMarkup xml;
  ASSERT_TRUE(xml.AddElem("a"));
  // The parent folder does not exist, so Save fails. The error must name the path, and the
  // existing folder must stay empty, without even a temporary file.
  EXPECT_FALSE(xml.Save(folder + "/missing/a.xml"));
  EXPECT_NE(xml.GetError().find("missing/a.xml"), std::string::npos) << xml.GetError();
  EXPECT_TRUE(FolderNames(folder).empty());
}

TEST(MarkupFile, LoadRefusesWhatIsNotADocument) {
  const std::string folder = testenv::MakeTempDir("xml");
  // The cases are a missing file, unclosed elements, an empty file, a FIFO, and an empty name that
  // makes the path the folder itself. Each must fail, name a path in the folder, and leave no
  // document.
  testenv::WriteFile(folder + "/broken.xml", "<UserIdList><user id=\"1\">");
  testenv::WriteFile(folder + "/empty.xml", "");
  ASSERT_EQ(::mkfifo((folder + "/fifo.xml").c_str(), 0600), 0);
  for (const std::string name : {"missing.xml", "broken.xml", "empty.xml", "fifo.xml", ""}) {
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc("<old/>"));
    EXPECT_FALSE(xml.Load(folder + "/" + name)) << name;
    EXPECT_NE(xml.GetError().find(folder), std::string::npos) << name << ": " << xml.GetError();
    EXPECT_FALSE(xml.IsWellFormed()) << name;
  }
}

TEST(MarkupFile, LoadReadsUtf16WithItsMark) {
  const std::string path = testenv::MakeTempDir("xml") + "/wide.xml";
  // "<a>中</a>" in UTF-16LE after its byte-order mark.
  static constexpr char kWide[] = "\xFF\xFE<\0a\0>\0\x2D\x4E<\0/\0a\0>\0";
  // `sizeof kWide - 1` drops the literal's final NUL, and the explicit length keeps the embedded
  // zero bytes.
  testenv::WriteFile(path, std::string(kWide, sizeof kWide - 1));
  CMarkup xml;
  ASSERT_TRUE(xml.Load(path)) << xml.GetError();
  ASSERT_TRUE(xml.FindElem("a"));
  // The expected text is a UTF-8 literal, so Load must return UTF-8 text from the UTF-16 file.
  EXPECT_EQ(xml.GetData(), "中");
}

}  // namespace
