// The web-logic component's decisions, kept apart from the web view so they
// can be checked case by case: when a load is reported or retried, what a
// key does, the pages the component writes itself, which pop-up addresses
// leave for the desktop, and the texts of the console log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navcore {

// Automatic reloads after failed loads. A failing page is reloaded 15 times;
// the 16th failure in a row shows the error page. A title change starts the
// count again. Only the failure of the load in progress counts: one of an
// address the view was asked to leave comes too late to be reloaded over
// the page that replaces it.
class LoadRules {
 public:
  static constexpr int kMaxReloads = 15;

  enum class ErrorAction { kNothing, kReload, kShowErrorPage };

  // The view was asked for a main-frame load of url, by the component's
  // owner or by the handler itself. Empty: a load whose address is not
  // known here (back, forward, reload, the error page), or none (a stop).
  // Until WebKit begins it, a failure of another address is a late one.
  void OnLoadRequested(std::string_view url);
  // WebKit began a main-frame load. From now on a failure is this load's,
  // whatever address it names: a redirect or the page itself may have led
  // it elsewhere, and WebKit names its address only when it fails.
  void OnLoadBegun() { m_requestPending = false; }
  // True when the start is reported (11035 with 1), if the host window exists.
  bool OnLoadStart(std::string_view url, bool mainFrame);
  // True when the end is reported (11035 with 0) and the view repainted.
  bool OnLoadEnd(std::string_view url, bool mainFrame);
  // url: the address that failed.
  ErrorAction OnLoadError(int code, std::string_view url);
  void OnTitleChange() { m_reloadCount = 0; }

  int ReloadCount() const { return m_reloadCount; }
  bool LastLoadEndedNormally() const { return m_lastLoadEndedNormally; }
  bool NoReloadAtLoadStart() const { return m_noReloadAtLoadStart; }
  // The address asked for while WebKit has not begun its load.
  std::optional<std::string> PendingRequest() const;

 private:
  int m_reloadCount = 0;
  bool m_lastLoadEndedNormally = true;
  bool m_noReloadAtLoadStart = true;
  bool m_requestPending = false;
  std::string m_requested;
};

enum class KeyKind { kRawKeyDown, kKeyDown, kKeyUp, kChar };
enum class KeyAction {
  kPass,             // the page gets the key
  kSwallow,          // nobody gets it
  kPostDevTools,     // 11037, swallowed
  kPostReload,       // 11044, swallowed
};
KeyAction KeyRule(KeyKind kind, int windowsKeyCode, bool focusOnEditableField);

// '&', '<', '>', '"' and '\'' as entities: page text and addresses never
// become markup.
std::string EscapeHtml(std::string_view text);

// The page shown for a load that failed for good.
std::string BuildErrorPage(std::string_view failedUrl, std::string_view errorText, int code);

// The request-dump test page, served on our own scheme.
inline constexpr std::string_view kTestResourcePrefix = "brelo-test://tests/";

struct TestResource {
  std::string name;      // with its extension
  std::string mimeType;  // "text/html" or "image/png"
};
// nullopt for an address outside the prefix, a name with characters other
// than letters, digits, '_' and '.', or an extension other than html/png. A
// name without '.' gets ".html".
std::optional<TestResource> ParseTestResourcePath(std::string_view url);

struct DumpedRequest {
  std::string url;
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;  // the posted bytes, when there were any
};
// "<html>...<pre>" + the request's address, method, headers and posted
// bytes, every part escaped + "</pre>...".
std::string BuildRequestDump(const DumpedRequest& request);

// Pop-ups leave for the desktop only for addresses a browser or mail
// program should open: http, https and mailto (any letter case).
bool IsOpenablePopup(std::string_view url);

// The origin a script dialog names: scheme, host (lower case) and the port
// when the address names one, then "/" ("http://127.0.0.1:8080/");
// "file:///" for files; the text itself when it is no address with a host.
std::string DialogOrigin(std::string_view url);

// The style sheet every page gets for its scroll bars, and the same as a
// base64 data address.
std::string ScrollBarCss();
std::string ScrollBarStyleSheetAddress();

// The style sheet of --mouse-cursor-change-disabled: the arrow over
// everything, whatever the page asks for (a user's !important rule wins
// over the page's).
inline constexpr const char* kDefaultCursorCss = "*, *::before, *::after { cursor: default !important; }";

// What a page's origin may keep in IndexedDB and caches: a write beyond it
// fails with QuotaExceededError. WebKit asks its embedder nothing per
// request, so the rule is the cap of the web contexts the component's views
// are made with (web::WebContext::Options::originStorageQuota): the
// component's own and the browser host's.
inline constexpr std::int64_t kMaxStorageQuota = 20 * 1024 * 1024;

// The Accept-Language header of every request of a page.
inline constexpr const char* kAcceptLanguage = "zh-cn,zh;q=0.8,en-us;q=0.5,en;q=0.3";

// One console message as the console log keeps it.
std::string ConsoleLogLine(std::string_view message, std::string_view source, int line);

}  // namespace navcore
