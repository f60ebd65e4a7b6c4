// The three task pages in a bare WebKit view on the test display (Xvfb in
// CI). A user script plays the program's native object: window.external.
// invoke records each call, and "LoadCompleted" is answered the way the
// native object answers it, by calling the page's callback() with the
// arguments of its events (the task event's six empty texts first, then the
// service's answer and the sections chosen before). Ticks and buttons are
// clicked by script; what the page sent is read back from the record. A
// screenshot of each page is kept under $BRELO_TEST_ARTIFACTS.
#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <json/json.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <httplib.h>

#include "platform/toolkit/testing/artifacts.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

struct PageCase {
  const char* file;
  const char* title;
  const char* unit;  // of the count line
  std::string answer;
  std::vector<std::string> ids;
};

Json::Value Answer(const std::string& resourceName, const Json::Value& list) {
  Json::Value data(Json::objectValue);
  data["versionId"] = "v3056-102";
  data["resourceName"] = resourceName;
  data["total"] = list.size();
  data["list"] = list;
  Json::Value answer(Json::objectValue);
  answer["ret"] = 0;
  answer["errcode"] = 0;
  answer["msg"] = "success";
  answer["data"] = data;
  return answer;
}

std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, value);
}

// Answers shaped as the tools host's: enough words that the list scrolls,
// one of them markup that must show as text.
std::vector<PageCase> Pages() {
  const char* words[][2] = {{"hello", "你好"},         {"goodbye", "再见"},    {"<b>bold</b>", "粗体"},
                            {"friend", "朋友"},        {"teacher", "老师"},    {"student", "学生"},
                            {"morning", "早晨；上午"}, {"name", "名字"},       {"class", "班级"},
                            {"nice", "令人愉快的"},    {"meet", "遇见；认识"}, {"afternoon", "下午"}};
  Json::Value wordList(Json::arrayValue);
  for (int i = 0; i < 12; ++i) {
    Json::Value item(Json::objectValue);
    item["id"] = "v3056-102-w" + std::to_string(i + 1);
    item["word"] = words[i][0];
    item["meaning"] = words[i][1];
    wordList.append(item);
  }
  const char* paragraphs[] = {"Hello! I'm Sarah. What's your name?", "Hi! My name's Mike. Nice to meet you.",
                              "Nice to meet you, too. This is my friend Chen Jie.",
                              "Good morning, Chen Jie. How are you?",
                              "I'm fine, thank you. Let's go to school together!"};
  Json::Value paragraphList(Json::arrayValue);
  for (int i = 0; i < 5; ++i) {
    Json::Value item(Json::objectValue);
    item["id"] = "v3056-101-p" + std::to_string(i + 1);
    item["title"] = "第" + std::to_string(i + 1) + "段";
    item["text"] = paragraphs[i];
    paragraphList.append(item);
  }
  const char* questions[][2] = {{"第一大题 模仿朗读", "模仿朗读：Unit 1 Hello! 听说训练"},
                                {"第二大题 情景问答", "情景问答：What's your name?"},
                                {"第三大题 话题简述", "话题简述：介绍你的家人。"},
                                {"第四大题 听后选择", "听录音，选择正确的图片。"}};
  Json::Value questionList(Json::arrayValue);
  for (int i = 0; i < 4; ++i) {
    Json::Value item(Json::objectValue);
    item["id"] = "v3056-151-q" + std::to_string(i + 1);
    item["title"] = questions[i][0];
    item["content"] = questions[i][1];
    item["score"] = 6 + i;
    questionList.append(item);
  }
  auto ids = [](const Json::Value& list) {
    std::vector<std::string> out;
    for (const Json::Value& item : list) out.push_back(item["id"].asString());
    return out;
  };
  return {
      {"fllowReadWord.html", "选择单词", "个单词", Compact(Answer("Unit 1 Hello! 单词跟读", wordList)), ids(wordList)},
      {"fllowReadSentence.html", "选择段落", "段", Compact(Answer("Unit 1 Hello! 课文跟读", paragraphList)),
       ids(paragraphList)},
      {"listenspeak.html", "选择大题", "道大题", Compact(Answer("Unit 1 Hello! 听说训练", questionList)),
       ids(questionList)},
  };
}

Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  return value;
}

std::string JsString(const std::string& text) { return Compact(Json::Value(text)); }

// The native object as the page meets it: records calls, answers
// "LoadCompleted" after the call has returned, as events are delivered.
std::string StubScript(const std::string& answer, const std::vector<std::string>& chosen) {
  std::string values = JsString(answer);
  for (const std::string& section : chosen) values += "," + JsString(section);
  return "(function () {\n"
         "  window.__calls = [];\n"
         "  if (!window.external) window.external = {};\n"
         "  function fire() { callback(arguments); }\n"
         "  window.external.invoke = function (name) {\n"
         "    var rest = Array.prototype.slice.call(arguments, 1);\n"
         "    window.__calls.push({name: name, args: JSON.parse(JSON.stringify(rest))});\n"
         "    if (name === 'LoadCompleted') setTimeout(function () {\n"
         "      fire('', '', '', '', '', '');\n"
         "      fire(" + values + ");\n"
         "    }, 0);\n"
         "  };\n"
         "})();";
}

class TaskPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { displayReady_ = gtk_init_check(nullptr, nullptr); }

  void SetUp() override { ASSERT_TRUE(displayReady_) << "no display for GTK"; }

  void TearDown() override { Close(); }

  void Close() {
    if (window_) gtk_widget_destroy(window_);
    window_ = nullptr;
    view_ = nullptr;
    Spin();
  }

  // Opens the page with the native object's answer and the sections chosen
  // before; true once the page has asked for its content and shown it.
  ::testing::AssertionResult Open(const PageCase& page, const std::vector<std::string>& chosen) {
    Show(page, StubScript(page.answer, chosen));
    const std::string uri = std::string("file://") + testenv::BuildPath(BRELO_TASK_PAGES_DIR) + "/" + page.file;
    if (!WaitFor("document.readyState === 'complete' && window.__calls.length > 0")) {
      return ::testing::AssertionFailure() << uri << " never asked for its content";
    }
    if (!WaitFor("document.querySelectorAll('.item').length > 0")) {
      return ::testing::AssertionFailure() << uri << " never listed the answer: " << Eval("document.body.innerText");
    }
    return ::testing::AssertionSuccess();
  }

  // Loads the page in a new window with the script (none when empty) run
  // before the page's own.
  void Show(const PageCase& page, const std::string& script) {
    WebKitUserContentManager* scripts = webkit_user_content_manager_new();
    if (!script.empty()) {
      WebKitUserScript* stub = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(scripts, stub);
      webkit_user_script_unref(stub);
    }
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(scripts));
    g_object_unref(scripts);
    loads_.clear();
    g_signal_connect(view_, "resource-load-started",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer data) {
                       static_cast<std::vector<std::string>*>(data)->push_back(webkit_web_resource_get_uri(resource));
                     }),
                     &loads_);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 720, 520);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    const std::string uri = std::string("file://") + testenv::BuildPath(BRELO_TASK_PAGES_DIR) + "/" + page.file;
    webkit_web_view_load_uri(view_, uri.c_str());
  }

  static void Spin() {
    while (g_main_context_iteration(nullptr, false)) {
    }
  }

  // The value of a script expression as text ("" after an error, which the
  // failing check then shows).
  std::string Eval(const std::string& expression) {
    struct Result {
      bool done = false;
      std::string text;
    } result;
    const std::string script = "(function () { var v = (" + expression + "); return String(v); })()";
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* async, gpointer data) {
          auto* out = static_cast<Result*>(data);
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, &error);
          if (value) {
            char* text = jsc_value_to_string(value);
            out->text = text;
            g_free(text);
            g_object_unref(value);
          } else {
            out->text = std::string("script error: ") + (error ? error->message : "?");
            g_clear_error(&error);
          }
          out->done = true;
        },
        &result);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!result.done && std::chrono::steady_clock::now() < limit) g_main_context_iteration(nullptr, true);
    return result.text;
  }

  // Waits for a condition of the page; false when it did not come true
  // within a generous limit (a load that hangs).
  bool WaitFor(const std::string& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
      if (Eval("!!(" + condition + ")") == "true") return true;
      for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, false);
    }
    return false;
  }

  void ClickItem(int index) { Eval("document.querySelectorAll('.item')[" + std::to_string(index) + "].click()"); }
  void Click(const std::string& id) { Eval("document.getElementById('" + id + "').click()"); }

  // The calls the page made, as JSON: [{"name", "args"}].
  Json::Value Calls() { return Parse(Eval("JSON.stringify(window.__calls)")); }

  // "1" for a ticked row, "0" for another, in list order.
  std::string Ticked() {
    return Eval(
        "Array.prototype.map.call(document.querySelectorAll('.item'), function (row) {"
        "  return row.querySelector('input').checked ? '1' : '0'; }).join('')");
  }

  // The array of the last "SelectContentOK"; null when there was none.
  Json::Value LastChoice() {
    Json::Value calls = Calls();
    Json::Value last;
    for (const Json::Value& call : calls) {
      if (call["name"] == "SelectContentOK") last = call["args"][0];
    }
    return last;
  }

  static Json::Value Array(const std::vector<std::string>& ids) {
    Json::Value array(Json::arrayValue);
    for (const std::string& id : ids) array.append(id);
    return array;
  }

  // Keeps the view's picture; the head band's colour says the page's own
  // style was applied, not a bare document.
  std::string Screenshot(const std::string& name) {
    struct Shot {
      bool done = false;
      cairo_surface_t* surface = nullptr;
    } shot;
    webkit_web_view_get_snapshot(
        view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* async, gpointer data) {
          auto* out = static_cast<Shot*>(data);
          out->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), async, nullptr);
          out->done = true;
        },
        &shot);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!shot.done && std::chrono::steady_clock::now() < limit) g_main_context_iteration(nullptr, true);
    if (!shot.surface) return name + ": no snapshot";
    std::string failure;
    if (cairo_surface_write_to_png(shot.surface, toolkit::testing::ArtifactPath(name + ".png").c_str()) !=
        CAIRO_STATUS_SUCCESS) {
      failure += name + ": not saved; ";
    }
    cairo_surface_flush(shot.surface);
    if (cairo_image_surface_get_format(shot.surface) == CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(shot.surface) == CAIRO_FORMAT_RGB24) {
      const unsigned char* pixels = cairo_image_surface_get_data(shot.surface);
      const auto* head = reinterpret_cast<const std::uint32_t*>(pixels + 4 * cairo_image_surface_get_stride(shot.surface));
      const std::uint32_t colour = head[4] & 0xFFFFFFu;
      if (colour != 0x19B200u) failure += name + ": head band is not the program's green; ";
    } else {
      failure += name + ": unexpected snapshot format; ";
    }
    cairo_surface_destroy(shot.surface);
    return failure;
  }

  static bool displayReady_;
  std::vector<std::string> loads_;  // every address the view loaded
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

bool TaskPageTest::displayReady_ = false;

TEST_F(TaskPageTest, TwoTickedItemsAreSentInListOrder) {
  for (const PageCase& page : Pages()) {
    SCOPED_TRACE(page.file);
    // Nothing chosen before: the native object passes one empty text.
    ASSERT_TRUE(Open(page, {""}));
    EXPECT_EQ(Eval("document.title"), page.title);
    EXPECT_EQ(Eval("document.querySelector('h1').textContent"), page.title);
    EXPECT_EQ(Eval("document.querySelectorAll('.item').length"), std::to_string(page.ids.size()));
    EXPECT_EQ(Ticked(), std::string(page.ids.size(), '0'));
    EXPECT_EQ(Eval("document.getElementById('ok').disabled"), "false");

    ClickItem(2);
    ClickItem(0);
    EXPECT_EQ(Eval("document.getElementById('count').textContent"),
              "已选 2 / " + std::to_string(page.ids.size()) + " " + page.unit);
    EXPECT_EQ(Screenshot(std::string("taskwebpage_") + page.file), "");
    Click("ok");
    EXPECT_EQ(LastChoice(), Array({page.ids[0], page.ids[2]}));
    Json::Value calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["name"], "LoadCompleted");
    EXPECT_EQ(calls[0]["args"], Json::Value(Json::arrayValue));
    Close();
  }
}

TEST_F(TaskPageTest, SectionsChosenBeforeShowTicked) {
  for (const PageCase& page : Pages()) {
    SCOPED_TRACE(page.file);
    // A section the answer no longer lists is dropped, not sent back.
    ASSERT_TRUE(Open(page, {page.ids[1], page.ids[3], "v0-gone"}));
    std::string expected(page.ids.size(), '0');
    expected[1] = expected[3] = '1';
    EXPECT_EQ(Ticked(), expected);
    EXPECT_EQ(Eval("document.querySelectorAll('.item.checked').length"), "2");
    EXPECT_EQ(Eval("document.getElementById('selectAll').indeterminate"), "true");
    Click("ok");
    EXPECT_EQ(LastChoice(), Array({page.ids[1], page.ids[3]}));
    // Unticking one sends the other alone.
    ClickItem(1);
    Click("ok");
    EXPECT_EQ(LastChoice(), Array({page.ids[3]}));
    Close();
  }
}

TEST_F(TaskPageTest, SelectAllTicksAndClearsEveryItem) {
  const PageCase page = Pages()[0];
  ASSERT_TRUE(Open(page, {page.ids[5]}));
  Click("selectAll");
  EXPECT_EQ(Ticked(), std::string(page.ids.size(), '1'));
  EXPECT_EQ(Eval("document.getElementById('selectAll').checked"), "true");
  Click("ok");
  EXPECT_EQ(LastChoice(), Array(page.ids));
  Click("selectAll");
  EXPECT_EQ(Ticked(), std::string(page.ids.size(), '0'));
  EXPECT_EQ(Eval("document.getElementById('hint').textContent"), "不勾选时布置全部内容");
  Click("ok");
  EXPECT_EQ(LastChoice(), Json::Value(Json::arrayValue));
  // Ticking every item by hand checks the select-all box too.
  for (std::size_t i = 0; i < page.ids.size(); ++i) ClickItem(static_cast<int>(i));
  EXPECT_EQ(Eval("document.getElementById('selectAll').checked"), "true");
}

TEST_F(TaskPageTest, CancelSendsNothingChosen) {
  for (const PageCase& page : Pages()) {
    SCOPED_TRACE(page.file);
    ASSERT_TRUE(Open(page, {page.ids[0]}));
    ClickItem(1);
    Click("cancel");
    Json::Value calls = Calls();
    ASSERT_EQ(calls.size(), 2u) << calls.toStyledString();
    EXPECT_EQ(calls[0]["name"], "LoadCompleted");
    EXPECT_EQ(calls[1]["name"], "SelectContentCancle");
    EXPECT_TRUE(LastChoice().isNull());
    Close();
  }
}

TEST_F(TaskPageTest, LongListsScrollBetweenAFixedHeadAndFoot) {
  const PageCase page = Pages()[0];
  ASSERT_TRUE(Open(page, {""}));
  EXPECT_EQ(Eval("(function (l) { return l.scrollHeight > l.clientHeight; })(document.getElementById('list'))"),
            "true");
  // The buttons stay on the screen however long the list is.
  EXPECT_EQ(Eval("document.getElementById('ok').getBoundingClientRect().bottom <= window.innerHeight"), "true");
  EXPECT_EQ(Eval("document.getElementById('list').scrollTop = 10000, document.getElementById('list').scrollTop > 0"),
            "true");
  ClickItem(static_cast<int>(page.ids.size()) - 1);
  Click("ok");
  EXPECT_EQ(LastChoice(), Array({page.ids.back()}));
}

TEST_F(TaskPageTest, AnswerTextsShowAsTextNotMarkup) {
  const PageCase page = Pages()[0];
  ASSERT_TRUE(Open(page, {""}));
  EXPECT_EQ(Eval("document.querySelector('#list b') === null"), "true");
  EXPECT_EQ(Eval("document.querySelectorAll('.item .word')[2].textContent"), "<b>bold</b>");
  EXPECT_EQ(Eval("document.getElementById('resourceName').textContent"), "Unit 1 Hello! 单词跟读");
}

TEST_F(TaskPageTest, LoadsNothingButItsOwnFiles) {
  // No network in the host: the page, its style and its script lie beside
  // one another.
  for (const PageCase& page : Pages()) {
    SCOPED_TRACE(page.file);
    ASSERT_TRUE(Open(page, {""}));
    const std::string folder = std::string("file://") + testenv::BuildPath(BRELO_TASK_PAGES_DIR) + "/";
    std::vector<std::string> names;
    for (const std::string& uri : loads_) {
      ASSERT_EQ(uri.rfind(folder, 0), 0u) << uri;
      names.push_back(uri.substr(folder.size()));
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{page.file, "taskpage.css", "taskpage.js"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    Close();
  }
}

TEST_F(TaskPageTest, SaysSoWithoutTheProgramsObject) {
  // Opened outside the program: no native object to ask, nothing to send.
  Show(Pages()[0], "");
  ASSERT_TRUE(WaitFor("document.readyState === 'complete' && document.getElementById('state') &&"
                      " document.getElementById('state').textContent.indexOf('无法连接到程序') === 0"))
      << Eval("document.body.innerText");
  EXPECT_EQ(Eval("document.getElementById('ok').disabled"), "true");
  EXPECT_EQ(Eval("document.getElementById('selectAll').disabled"), "true");
}

// The stand-in's own answers, fetched as the native object fetches them,
// shown by the page of their kind: the page and the tools host agree on the
// answer's shape.
TEST_F(TaskPageTest, ListsTheStandinsItems) {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  standin::testing::StandinServiceProcess service({testenv::MakeTempDir("standin"), true, false});
  ASSERT_TRUE(service.IsRunning()) << service.error();
  const std::string authQuery = service.AuthQueryFor("demo", standin::demo::kTeacherPassword);
  ASSERT_FALSE(authQuery.empty());
  httplib::Client client("127.0.0.1", service.port());
  struct Case {
    const char* file;
    const char* path;
    const char* versionId;
    const char* shownField;  // of the first item, shown in the first row
  };
  const Case cases[] = {
      {"fllowReadWord.html", "/v1/tools/followread_words", "v3058-202", "meaning"},
      {"fllowReadSentence.html", "/v1/tools/followread_text_paragraph", "v3058-201", "text"},
      {"listenspeak.html", "/v1/tools/listen_speak_examination", "v3070-151", "title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string target = std::string(c.path) + "?" + authQuery + "&versionid=" + c.versionId;
    httplib::Result result = client.Get(target.c_str(), httplib::Headers{{"Host", "tools.brelo.example"}});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    const Json::Value list = Parse(result->body)["data"]["list"];
    ASSERT_GE(list.size(), 2u) << result->body;
    PageCase page{c.file, "", "", result->body, {}};
    ASSERT_TRUE(Open(page, {list[1]["id"].asString()}));
    EXPECT_EQ(Eval("document.querySelectorAll('.item').length"), std::to_string(list.size()));
    const std::string firstRow = Eval("document.querySelector('.item').textContent");
    EXPECT_NE(firstRow.find(list[0][c.shownField].asString()), std::string::npos) << firstRow;
    ClickItem(0);
    Click("ok");
    Json::Value expected(Json::arrayValue);
    expected.append(list[0]["id"]);
    expected.append(list[1]["id"]);
    EXPECT_EQ(LastChoice(), expected);
    if (std::string(c.file) == "fllowReadWord.html") {
      EXPECT_EQ(Screenshot("taskwebpage_standin_words"), "");
    }
    Close();
  }
}

}  // namespace
