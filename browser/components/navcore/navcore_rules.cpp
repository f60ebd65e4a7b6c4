/*
 * Implements the component's pure decisions. LoadRules is a small state machine the handler feeds,
 * in order, with requested, begun, start, end and error events; its answers decide whether a load
 * is reported and whether a failure reloads the page or shows the error page. The free functions
 * carry no state: they map keys to actions, build escaped HTML pages, check test-resource and
 * pop-up addresses, derive dialog origins with GLib's URI parser and format the style-sheet and
 * console texts.
 */
#include "browser/components/navcore/navcore_rules.h"

#include <glib.h>

#include <cctype>

namespace navcore {

namespace {

constexpr std::string_view kBlank = "about:blank";
// Windows virtual-key values, compared with the windowsKeyCode that KeyRule receives.
constexpr int kVkSpace = 0x20;
constexpr int kVkF5 = 0x74;
constexpr int kVkF12 = 0x7B;
constexpr int kErrAborted = -3;

bool IsNameChar(char c) {
  // The unsigned char cast is needed because isalnum is undefined for negative values other than
  // EOF; the accepted set has no '/' or '%'.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

}  // namespace

bool LoadRules::OnLoadStart(std::string_view url, bool mainFrame) {
  // Starts of automatic reloads stay quiet: the host keeps its spinner from
  // the first attempt.
  bool report = m_reloadCount < 2 && url != kBlank && mainFrame;
  m_noReloadAtLoadStart = m_reloadCount <= 0;
  // Only a main-frame start ends the pending request; a subframe starting does not make a later
  // main-frame failure this load's.
  if (mainFrame) OnLoadBegun();
  return report;
}

bool LoadRules::OnLoadEnd(std::string_view url, bool mainFrame) {
  // After the error page was chosen, the count is 15 and the flag was set true, so the error
  // page's own end restarts the count at 0.
  if (mainFrame && m_lastLoadEndedNormally && m_reloadCount >= kMaxReloads) m_reloadCount = 0;
  m_lastLoadEndedNormally = true;
  // A page reached through a retry (count 1 or more) has its end unreported, as does about:blank.
  return m_noReloadAtLoadStart && m_reloadCount == 0 && url != kBlank;
}

void LoadRules::OnLoadRequested(std::string_view url) {
  m_requestPending = true;
  m_requested = url;
}

std::optional<std::string> LoadRules::PendingRequest() const {
  return m_requestPending ? std::optional<std::string>(m_requested) : std::nullopt;
}

LoadRules::ErrorAction LoadRules::OnLoadError(int code, std::string_view url) {
  if (code == kErrAborted) return ErrorAction::kNothing;
  // With an empty request pending, every failure that names an address is ignored, since no
  // address equals "".
  if (m_requestPending && url != m_requested) return ErrorAction::kNothing;
  if (m_reloadCount >= kMaxReloads) {
    // Marked normal so that the next main-frame end resets the count.
    m_lastLoadEndedNormally = true;
    return ErrorAction::kShowErrorPage;
  }
  ++m_reloadCount;
  m_lastLoadEndedNormally = false;
  return ErrorAction::kReload;
}

KeyAction KeyRule(KeyKind kind, int windowsKeyCode, bool focusOnEditableField) {
  // Space would scroll the page under the teacher's pointer; in a field it
  // is text.
  if (windowsKeyCode == kVkSpace && !focusOnEditableField) return KeyAction::kSwallow;
  // Each key acts on one event kind only: F12 on key-up, F5 on raw key-down; the other kinds of
  // those keys reach the page.
  if (windowsKeyCode == kVkF12 && kind == KeyKind::kKeyUp) return KeyAction::kPostDevTools;
  if (windowsKeyCode == kVkF5 && kind == KeyKind::kRawKeyDown) return KeyAction::kPostReload;
  return KeyAction::kPass;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  // Escaping only adds characters, so the input size is a lower bound.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string BuildErrorPage(std::string_view failedUrl, std::string_view errorText, int code) {
  // The address and the error text are escaped; the code is a number and needs no escaping.
  return "<html><body bgcolor=\"white\"><h2>Failed to load URL " + EscapeHtml(failedUrl) + " with error " +
         EscapeHtml(errorText) + " (" + std::to_string(code) + ").</h2></body></html>";
}

std::optional<TestResource> ParseTestResourcePath(std::string_view url) {
  // substr clamps at the view's end, so an address shorter than the prefix compares unequal
  // instead of throwing.
  if (url.substr(0, kTestResourcePrefix.size()) != kTestResourcePrefix) return std::nullopt;
  std::string name(url.substr(kTestResourcePrefix.size()));
  if (name.empty()) return std::nullopt;
  for (char c : name) {
    if (!IsNameChar(c)) return std::nullopt;
  }
  // The last dot decides: "a.b.png" is a png, "page" becomes "page.html", and "x." has an empty
  // extension and is refused.
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return TestResource{name + ".html", "text/html"};
  std::string_view extension = std::string_view(name).substr(dot + 1);
  if (extension == "html") return TestResource{name, "text/html"};
  if (extension == "png") return TestResource{name, "image/png"};
  return std::nullopt;
}

std::string BuildRequestDump(const DumpedRequest& request) {
  std::string dump = "URL: " + request.url + "\nMethod: " + request.method;
  if (!request.headers.empty()) {
    dump += "\nHeaders:";
    for (const auto& [name, value] : request.headers) dump += "\n\t" + name + ": " + value;
  }
  if (request.body) {
    dump += "\nPost Data:\n\tBytes: ";
    // An absent body omits the Post Data section; an empty one prints "(empty)".
    dump += request.body->empty() ? std::string("(empty)") : *request.body;
  }
  // The whole dump is escaped once, so header names, values and body bytes stay text inside the
  // pre block.
  return "<html><body bgcolor=\"white\"><pre>" + EscapeHtml(dump) + "</pre></body></html>";
}

bool IsOpenablePopup(std::string_view url) {
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme;
  // The scheme is lower-cased first, so "HTTPS:" and "MailTo:" match.
  for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "mailto:" alone is refused; a single character after the colon suffices.
  if (scheme == "mailto") return colon + 1 < url.size();
  if (scheme != "http" && scheme != "https") return false;
  // A web address needs a host: "http:" alone or "http:foo" opens nothing.
  std::string_view rest = url.substr(colon + 1);
  return rest.size() > 2 && rest.substr(0, 2) == "//";
}

std::string DialogOrigin(std::string_view url) {
  std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  // A relative address or unparsable text fails to parse and comes back unchanged.
  if (!uri) return text;
  std::string scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  std::string origin = text;
  if (scheme == "file") {
    origin = "file:///";
  } else if (host && *host) {
    std::string lowerHost;
    for (const char* c = host; *c; ++c) lowerHost += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    origin = scheme + "://" + lowerHost;
    // GLib leaves the port -1 when the address names none.
    if (g_uri_get_port(uri) > 0) origin += ":" + std::to_string(g_uri_get_port(uri));
    origin += "/";
  }
  g_uri_unref(uri);
  return origin;
}

std::string ScrollBarCss() {
  return "::-webkit-scrollbar{width:9px;height:9px;}"
         "::-webkit-scrollbar-track{background-color:#f5f5f5;border-radius:5px;border:1px solid #f5f5f5;}"
         "::-webkit-scrollbar-thumb{background-color:#ccc;border-radius:5px;}"
         "::-webkit-scrollbar-thumb:hover{background-color:#999;}"
         "::-webkit-scrollbar-track-piece{}"
         "::-webkit-scrollbar-button{}"
         "::-webkit-scrollbar-corner{}"
         "::-webkit-resizer{}";
}

std::string ScrollBarStyleSheetAddress() {
  std::string css = ScrollBarCss();
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(css.data()), css.size());
  std::string address = std::string("data:text/css;charset=utf-8;base64,") + encoded;
  // g_base64_encode returns a newly allocated string, freed with g_free once it has been copied
  // into address.
  g_free(encoded);
  return address;
}

std::string ConsoleLogLine(std::string_view message, std::string_view source, int line) {
  std::string text = "Message: ";
  text += message;
  text += "\r\nSource: ";
  text += source;
  // Each entry ends in CRLF and a dashed line, which separates entries in the log.
  text += "\r\nLine: " + std::to_string(line) + "\r\n-----------------------\r\n";
  return text;
}

}  // namespace navcore
