// The web-logic component's decisions without a view: load retries, keys,
// the pages it writes, pop-up addresses and the console log's text.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/components/navcore/navcore_rules.h"

namespace {

using navcore::KeyAction;
using navcore::KeyKind;
using navcore::LoadRules;
using Action = LoadRules::ErrorAction;

constexpr char kFailing[] = "http://a.example/";

// Each of the first LoadRules::kMaxReloads failures asks for a reload, and the count climbs 1, 2,
// … 15. The sixteenth failure asks for the error page instead, and that marks the last load as
// ended normally.
TEST(NavcoreLoadRulesTest, SixteenFailuresGiveFifteenReloadsThenTheErrorPage) {
  LoadRules rules;
  rules.OnLoadRequested(kFailing);
  // attempt runs 1..kMaxReloads, so after each failure ReloadCount() must equal attempt. No load
  // has ended normally between the retries.
  for (int attempt = 1; attempt <= LoadRules::kMaxReloads; ++attempt) {
    ASSERT_EQ(rules.OnLoadError(-102, kFailing), Action::kReload) << "attempt " << attempt;
    EXPECT_EQ(rules.ReloadCount(), attempt);
    EXPECT_FALSE(rules.LastLoadEndedNormally());
  }
  // The count is already at kMaxReloads here, so this failure gets no reload; the error page is
  // shown instead.
  EXPECT_EQ(rules.OnLoadError(-102, kFailing), Action::kShowErrorPage);
  EXPECT_TRUE(rules.LastLoadEndedNormally());
  // The error page's own load ends the series: the count starts again.
  EXPECT_FALSE(rules.OnLoadStart(kFailing, true)) << "a start after reloads is not reported";
  // A main-frame end resets the count to 0, so the same address can be retried from scratch. The
  // next failure reloads again.
  rules.OnLoadEnd(kFailing, true);
  EXPECT_EQ(rules.ReloadCount(), 0);
  EXPECT_EQ(rules.OnLoadError(-102, kFailing), Action::kReload);
}

// After ten of the fifteen retries, a title change resets the count to 0; the full kMaxReloads
// reloads that follow prove it. A second LoadRules takes one -2 failure (count 1), then a -3
// failure, which asks for nothing and leaves the count and the end flag as they were.
TEST(NavcoreLoadRulesTest, ATitleStartsTheCountAgainAndAStopChangesNothing) {
  LoadRules rules;
  rules.OnLoadRequested(kFailing);
  // Ten stays below kMaxReloads, so every one of these failures is a reload and the count reaches
  // 10 before the title.
  for (int i = 0; i < 10; ++i) rules.OnLoadError(-105, kFailing);
  rules.OnTitleChange();
  EXPECT_EQ(rules.ReloadCount(), 0);
  // All fifteen still reload, which only holds if the title reset the count to 0 rather than just
  // lowering it.
  for (int i = 0; i < LoadRules::kMaxReloads; ++i) ASSERT_EQ(rules.OnLoadError(-105, kFailing), Action::kReload);

  LoadRules stopped;
  stopped.OnLoadRequested(kFailing);
  stopped.OnLoadError(-2, kFailing);
  // The test's name calls this -3 failure a stop. It neither reloads nor shows the error page.
  EXPECT_EQ(stopped.OnLoadError(-3, kFailing), Action::kNothing);
  EXPECT_EQ(stopped.ReloadCount(), 1);
  EXPECT_FALSE(stopped.LastLoadEndedNormally());
}

// Each case: what happened to the view before a failure of kFailing, and
// what that failure does.
TEST(NavcoreLoadRulesTest, OnlyTheFailureOfTheLoadInProgressCounts) {
  // One event replayed onto a fresh LoadRules before the measured failure of kFailing. The switch
  // below maps each kind to its call.
  struct Step {
    enum Kind { kRequested, kBegun, kMainStarted, kFrameStarted, kFailed } kind;
    const char* url;
  };
  // A failure is compared on three things: the action it returns, the reload count after it, and
  // whether the last load counts as ended normally.
  struct Case {
    const char* what;
    std::vector<Step> before;
    Action action;
    int reloadCount;  // after the failure
    bool lastEndedNormally;
  };
  // An address other than kFailing. An empty request URL also counts as "other".
  const char* other = "http://b.example/";
  // A failure counts whenever no request for a different address is still pending. OnLoadBegun
  // clears the pending request, so a begun load counts whatever was asked for. A pending request
  // elsewhere, even "" or one with a subframe start in between, turns the failure into kNothing.
  // The earlier count is kept (1 after one reload, 0 with the end flag set otherwise).
  const std::vector<Case> cases = {
      {"asked for, not begun yet", {{Step::kRequested, kFailing}}, Action::kReload, 1, false},
      {"asked for and begun", {{Step::kRequested, kFailing}, {Step::kBegun, ""}}, Action::kReload, 1, false},
      {"begun by the page", {{Step::kBegun, ""}}, Action::kReload, 1, false},
      {"asked for elsewhere, then begun: a redirect or the page led it here",
       {{Step::kRequested, other}, {Step::kBegun, ""}}, Action::kReload, 1, false},
      {"asked for elsewhere, committed", {{Step::kRequested, other}, {Step::kMainStarted, other}}, Action::kReload, 1,
       false},
      {"reloaded once, then left for another address not begun yet",
       {{Step::kRequested, kFailing}, {Step::kBegun, ""}, {Step::kFailed, kFailing}, {Step::kBegun, ""},
        {Step::kRequested, other}},
       Action::kNothing, 1, false},
      {"left for another address, a subframe starting meanwhile",
       {{Step::kRequested, kFailing}, {Step::kBegun, ""}, {Step::kRequested, other}, {Step::kFrameStarted, other}},
       Action::kNothing, 0, true},
      {"left by going back, forward, reloading or stopping",
       {{Step::kRequested, kFailing}, {Step::kBegun, ""}, {Step::kRequested, ""}}, Action::kNothing, 0, true},
  };
  // Each case starts from a fresh LoadRules, so counts and pending requests never carry over
  // between rows.
  for (const Case& c : cases) {
    LoadRules rules;
    for (const Step& step : c.before) {
      switch (step.kind) {
        case Step::kRequested: rules.OnLoadRequested(step.url); break;
        case Step::kBegun: rules.OnLoadBegun(); break;
        case Step::kMainStarted: rules.OnLoadStart(step.url, true); break;
        case Step::kFrameStarted: rules.OnLoadStart(step.url, false); break;
        // This earlier failure is replayed with code -102, the same code as the measured one.
        case Step::kFailed: rules.OnLoadError(-102, step.url); break;
      }
    }
    EXPECT_EQ(rules.OnLoadError(-102, kFailing), c.action) << c.what;
    EXPECT_EQ(rules.ReloadCount(), c.reloadCount) << c.what;
    EXPECT_EQ(rules.LastLoadEndedNormally(), c.lastEndedNormally) << c.what;
  }

  // PendingRequest() is empty at first, holds the address from OnLoadRequested, and OnLoadBegun
  // empties it again.
  LoadRules rules;
  EXPECT_EQ(rules.PendingRequest(), std::nullopt);
  rules.OnLoadRequested(other);
  EXPECT_EQ(rules.PendingRequest(), std::optional<std::string>(other));
  rules.OnLoadBegun();
  EXPECT_EQ(rules.PendingRequest(), std::nullopt);
}

// OnLoadStart and OnLoadEnd return whether the event is reported, and the answer depends on the
// frame, the address and how many failures came before.
TEST(NavcoreLoadRulesTest, StartsAndEndsAreReportedOnlyForFreshMainFrameLoads) {
  struct Case {
    int failuresBefore;
    const char* url;
    bool mainFrame;
    bool startReported;
    bool endReported;
  };
  // With no failures, a main-frame start and end are reported for a web or empty address but not
  // for about:blank. A subframe reports only its end. After one failure, a main-frame start is
  // still reported but no end. After two failures, neither is reported.
  const std::vector<Case> cases = {
      {0, "http://a.example/", true, true, true},
      {0, "", true, true, true},
      {0, "about:blank", true, false, false},
      {0, "http://a.example/", false, false, true},
      {0, "about:blank", false, false, false},
      {1, "http://a.example/", true, true, false},
      {1, "http://a.example/", false, false, false},
      {2, "http://a.example/", true, false, false},
  };
  for (const Case& c : cases) {
    LoadRules rules;
    rules.OnLoadRequested(kFailing);
    // The -2 failures come after a request for kFailing, so each one counts as a reload before the
    // start.
    for (int i = 0; i < c.failuresBefore; ++i) rules.OnLoadError(-2, kFailing);
    EXPECT_EQ(rules.OnLoadStart(c.url, c.mainFrame), c.startReported) << c.url << " after " << c.failuresBefore;
    // NoReloadAtLoadStart() is true only when no failure, and so no reload, came before the start.
    EXPECT_EQ(rules.NoReloadAtLoadStart(), c.failuresBefore == 0);
    EXPECT_EQ(rules.OnLoadEnd(c.url, c.mainFrame), c.endReported) << c.url << " after " << c.failuresBefore;
  }
}

// Fifteen reloads, then a subframe end, then an end for kFailing, run once as a main frame and
// once as a subframe.
TEST(NavcoreLoadRulesTest, AMainFrameEndAfterFifteenReloadsStartsTheCountAgainAndAFrameEndDoesNot) {
  for (bool mainFrame : {true, false}) {
    LoadRules rules;
    rules.OnLoadRequested(kFailing);
    for (int i = 0; i < LoadRules::kMaxReloads; ++i) rules.OnLoadError(-2, kFailing);
    // A load that ended normally since: the 15 are behind it.
    rules.OnLoadEnd("http://a.example/frame", false);
    // The subframe end alone sets the flag, even though the count is still kMaxReloads.
    ASSERT_TRUE(rules.LastLoadEndedNormally());
    rules.OnLoadEnd(kFailing, mainFrame);
    // Only the main-frame end resets the count. After a subframe end it stays at 15, though both
    // leave the flag set.
    EXPECT_EQ(rules.ReloadCount(), mainFrame ? 0 : LoadRules::kMaxReloads) << "main frame " << mainFrame;
    EXPECT_TRUE(rules.LastLoadEndedNormally());
  }
}

// KeyRule maps an event kind, a key code and whether an editable field has focus to what the host
// does with the key.
TEST(NavcoreKeyRulesTest, KeysAsTheHostWantsThem) {
  struct Case {
    KeyKind kind;
    int key;
    bool editable;
    KeyAction action;
  };
  // 0x20 is swallowed on both down and up unless a field is editable. 0x7B posts dev tools only on
  // key up, editable or not. 0x74 posts a reload only on raw key down, even in a field. 0x41
  // always passes.
  const std::vector<Case> cases = {
      {KeyKind::kRawKeyDown, 0x20, false, KeyAction::kSwallow},
      {KeyKind::kKeyUp, 0x20, false, KeyAction::kSwallow},
      {KeyKind::kRawKeyDown, 0x20, true, KeyAction::kPass},
      {KeyKind::kRawKeyDown, 0x7B, false, KeyAction::kPass},
      {KeyKind::kKeyUp, 0x7B, false, KeyAction::kPostDevTools},
      {KeyKind::kKeyUp, 0x7B, true, KeyAction::kPostDevTools},
      {KeyKind::kRawKeyDown, 0x74, true, KeyAction::kPostReload},
      {KeyKind::kKeyUp, 0x74, false, KeyAction::kPass},
      {KeyKind::kKeyDown, 0x74, false, KeyAction::kPass},
      {KeyKind::kRawKeyDown, 0x41, false, KeyAction::kPass},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(navcore::KeyRule(c.kind, c.key, c.editable), c.action)
        << "key " << c.key << " kind " << static_cast<int>(c.kind) << " editable " << c.editable;
  }
}

// The error page puts the URL, the text and the code (in parentheses) into one heading. The & in
// the query comes out as &amp;.
TEST(NavcorePagesTest, TheErrorPageCarriesItsPartsAsText) {
  EXPECT_EQ(navcore::BuildErrorPage("http://a.example/x?a=1&b=2", "Could not connect", -102),
            "<html><body bgcolor=\"white\"><h2>Failed to load URL http://a.example/x?a=1&amp;b=2 with error "
            "Could not connect (-102).</h2></body></html>");
  // Quotes and tags in the URL and the message are escaped, so neither a script nor a bold tag
  // survives as markup.
  std::string hostile = navcore::BuildErrorPage("http://a.example/\"><script>alert(1)</script>", "<b>x</b>", -2);
  EXPECT_EQ(hostile.find("<script>"), std::string::npos) << hostile;
  EXPECT_EQ(hostile.find("<b>"), std::string::npos) << hostile;
  EXPECT_NE(hostile.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << hostile;
}

TEST(NavcorePagesTest, TestResourceNames) {
  struct Case {
    const char* url;
    const char* name;  // null: refused
    const char* type;
  };
  const std::vector<Case> cases = {
      {"brelo-test://tests/request", "request.html", "text/html"},
      {"brelo-test://tests/request.html", "request.html", "text/html"},
      {"brelo-test://tests/logo_1.png", "logo_1.png", "image/png"},
      {"brelo-test://tests/a.b.html", "a.b.html", "text/html"},
      {"brelo-test://tests/x.js", nullptr, nullptr},
      {"brelo-test://tests/", nullptr, nullptr},
      {"brelo-test://tests/../etc/passwd", nullptr, nullptr},
      {"brelo-test://tests/sub/request.html", nullptr, nullptr},
      {"brelo-test://tests/request.html?x=1", nullptr, nullptr},
      {"brelo-test://other/request.html", nullptr, nullptr},
      {"http://tests/request.html", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    auto parsed = navcore::ParseTestResourcePath(c.url);
    if (!c.name) {
      EXPECT_FALSE(parsed) << c.url;
      continue;
    }
    ASSERT_TRUE(parsed) << c.url;
    EXPECT_EQ(parsed->name, c.name);
    EXPECT_EQ(parsed->mimeType, c.type);
  }
}

// The dump lists URL and method. A Headers block appears only when there are headers, and a Post
// Data block only when the optional body is set; an empty body prints "(empty)". Header values and
// the body are escaped.
TEST(NavcorePagesTest, TheRequestDumpListsTheRequestEscaped) {
  struct Case {
    navcore::DumpedRequest request;
    std::string pre;
  };
  const std::vector<Case> cases = {
      {{"brelo-test://tests/request", "GET", {}, std::nullopt}, "URL: brelo-test://tests/request\nMethod: GET"},
      {{"brelo-test://tests/request", "POST", {{"Accept-Language", "zh-cn"}, {"X-A", "<i>"}}, std::string("a=1&b")},
       "URL: brelo-test://tests/request\nMethod: POST\nHeaders:\n\tAccept-Language: zh-cn\n\tX-A: &lt;i&gt;"
       "\nPost Data:\n\tBytes: a=1&amp;b"},
      {{"u", "POST", {}, std::string()}, "URL: u\nMethod: POST\nPost Data:\n\tBytes: (empty)"},
  };
  // Every dump is wrapped in the same white page and a pre element, so each case lists only the
  // inner text.
  for (const Case& c : cases) {
    EXPECT_EQ(navcore::BuildRequestDump(c.request),
              "<html><body bgcolor=\"white\"><pre>" + c.pre + "</pre></body></html>");
  }
}

// Only http, https (in any case) and mailto addresses with something after the scheme are
// openable. A scheme without a host, http without //, a scheme appearing later in the text, and
// the empty string are all refused.
TEST(NavcorePopupTest, OnlyWebAndMailAddressesLeaveForTheDesktop) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"http://a.example/", true},
      {"HTTPS://a.example/x", true},
      {"mailto:teacher@a.example", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,x", false},
      {"ftp://a.example/", false},
      {"vnd.unknown:thing", false},
      {"http:", false},
      {"http:a.example", false},
      {"mailto:", false},
      {"a.example/http://", false},
      {"", false},
  };
  for (const auto& [url, openable] : cases) EXPECT_EQ(navcore::IsOpenablePopup(url), openable) << url;
}

// The sheet must contain each listed rule, and the address must be exactly the data prefix
// followed by the sheet in base64.
TEST(NavcoreStyleTest, TheScrollBarSheetTravelsAsABase64DataAddress) {
  std::string css = navcore::ScrollBarCss();
  for (const char* part : {"width:9px", "height:9px", "#f5f5f5", "border-radius:5px", "1px solid #f5f5f5",
                           "background-color:#ccc", ":hover{background-color:#999", "::-webkit-resizer{}"}) {
    EXPECT_NE(css.find(part), std::string::npos) << part;
  }
  std::string address = navcore::ScrollBarStyleSheetAddress();
  const std::string prefix = "data:text/css;charset=utf-8;base64,";
  // rfind with position 0 matches only at the start, so this checks that the address begins with
  // the prefix.
  ASSERT_EQ(address.rfind(prefix, 0), 0u);
  gsize length = 0;
  // g_base64_decode returns a newly allocated buffer, which must be released with g_free below.
  // The length is what makes the comparison exact.
  guchar* decoded = g_base64_decode(address.c_str() + prefix.size(), &length);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), length), css);
  g_free(decoded);
}

// Each entry is three CRLF-terminated fields and a dashed line. Empty text stays empty and a
// negative line number is printed as it is.
TEST(NavcoreConsoleTest, OneMessageAsTheLogKeepsIt) {
  EXPECT_EQ(navcore::ConsoleLogLine("x is 1", "http://a.example/a.js", 12),
            "Message: x is 1\r\nSource: http://a.example/a.js\r\nLine: 12\r\n-----------------------\r\n");
  EXPECT_EQ(navcore::ConsoleLogLine("", "", -1), "Message: \r\nSource: \r\nLine: -1\r\n-----------------------\r\n");
}

}  // namespace

TEST(NavcoreDialogTest, TheOriginOfAnAddressCaptionsItsDialogs) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:47965/page.html?q=1#top", "http://127.0.0.1:47965/"},
      {"https://homework.example/tasks/7", "https://homework.example/"},
      {"http://a.example/", "http://a.example/"},
      {"HTTPS://Homework.Example:8443/x", "https://homework.example:8443/"},
      {"file:///home/teacher/作业.html", "file:///"},
      {"brelo-test://tests/request.html", "brelo-test://tests/"},
      {"about:blank", "about:blank"},
      {"not an address", "not an address"},
      {"", ""},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(navcore::DialogOrigin(url), origin) << url;
}
