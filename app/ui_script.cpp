#include "app/ui_script.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/window_picture.h"
#include "platform/toolkit/host_input.h"
#include "platform/toolkit/window_impl_base.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "app/main_frame.h"
#include "check/review_paper_page.h"
#include "userdata/recv_detail.h"
#include "userdata/user_obj.h"

namespace {

constexpr guint kTickMs = 40;
// A control counts as showing text from this many dark pixels on.
constexpr int kInkedPixels = 50;
constexpr long kDefaultWaitMs = 30'000;

const auto g_processStart = std::chrono::steady_clock::now();

long ElapsedMs() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_processStart)
          .count());
}

struct Runner {
  std::vector<UiScriptStep> steps;
  std::size_t next = 0;
  long stepStartedMs = -1;
  bool busy = false;
  bool finished = false;
};

// The most recently activated visible window of the class in this process.
HWND FindLocalWindow(const std::string& className) {
  for (const win::WindowInfo& info : win::EnumTopLevelWindows()) {
    if (info.className == className && info.visible && win::IsLocalWindow(info.hwnd)) return info.hwnd;
  }
  return nullptr;
}

// Whether a visible window of the class exists, in this program or only in
// the others.
bool VisibleWindowExists(const std::string& className, bool othersOnly) {
  for (const win::WindowInfo& info : win::EnumTopLevelWindows()) {
    if (info.className != className || !info.visible) continue;
    if (!othersOnly || !win::IsLocalWindow(info.hwnd)) return true;
  }
  return false;
}

CControlUI* FindControl(HWND hwnd, const std::string& name) {
  auto* window = dynamic_cast<WindowImplBase*>(CWindowWnd::FromHandle(hwnd));
  return window ? window->GetPaintManager().FindControl(name) : nullptr;
}

// The first visible control of the name whose text holds `text`, in the
// order of the window's tree.
CControlUI* FindControlWithText(HWND hwnd, const std::string& name, const std::string& text) {
  auto* window = dynamic_cast<WindowImplBase*>(CWindowWnd::FromHandle(hwnd));
  CControlUI* root = window ? window->GetPaintManager().GetRoot() : nullptr;
  if (!root) return nullptr;
  return root->FindControl(
      [&](CControlUI* control) {
        return (name == "*" || control->GetName() == name) && control->GetText().find(text) != std::string::npos;
      },
      UIFIND_VISIBLE);
}

// Whether the row itself, or a visible control of it outside rows nested in
// it, shows the text.
bool RowShowsText(CControlUI* row, const std::string& text) {
  if (row->GetText().find(text) != std::string::npos) return true;
  auto* box = dynamic_cast<CContainerUI*>(row);
  if (!box) return false;
  for (int i = 0; i < box->GetCount(); ++i) {
    CControlUI* child = box->GetItemAt(i);
    if (!child->IsVisible() || dynamic_cast<CListContainerElementUI*>(child)) continue;
    if (RowShowsText(child, text)) return true;
  }
  return false;
}

// The first visible control of the name that sits in a list row showing
// `text` (the row nearest to it, or a row around that one, as a tree
// node's label sits around the node's own row).
CControlUI* FindControlInRow(HWND hwnd, const std::string& name, const std::string& text) {
  auto* window = dynamic_cast<WindowImplBase*>(CWindowWnd::FromHandle(hwnd));
  CControlUI* root = window ? window->GetPaintManager().GetRoot() : nullptr;
  if (!root) return nullptr;
  auto inRowWithText = [&](CControlUI* control) {
    for (CControlUI* up = control->GetParent(); up; up = up->GetParent()) {
      if (dynamic_cast<CListContainerElementUI*>(up) && RowShowsText(up, text)) return true;
    }
    return false;
  };
  return root->FindControl(
      [&](CControlUI* control) { return control->GetName() == name && inRowWithText(control); }, UIFIND_VISIBLE);
}

// Scrolls the list around the control so that the control shows, as a
// person would before clicking a row further down; false when it shows.
bool ScrollIntoView(CControlUI* control) {
  for (CControlUI* item = control; item && item->GetParent(); item = item->GetParent()) {
    auto* list = dynamic_cast<CListUI*>(item->GetParent()->GetParent());
    if (!list || item->GetParent() != list->GetList()) continue;
    const RECT& shown = list->GetList()->GetPos();
    const RECT& rc = control->GetPos();
    if (rc.top >= shown.top && rc.bottom <= shown.bottom) return false;
    list->EnsureVisible(list->GetItemIndex(item));
    return true;
  }
  return false;
}

POINT CenterOf(CControlUI* control) {
  const RECT& rc = control->GetPos();
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

bool SaveScreenPicture(const std::string& path) {
  GdkWindow* window = gdk_get_default_root_window();
  if (!window) return false;
  const int width = gdk_window_get_width(window);
  const int height = gdk_window_get_height(window);
  GdkPixbuf* picture = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
  if (!picture) return false;
  const bool saved = gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(picture);
  return saved;
}

// Dark pixels in the control's rectangle as the X server shows the window:
// what a person would see of a page's text, web views included.
int InkIn(HWND hwnd, CControlUI* control) {
  GtkWindowHost* host = GtkWindowHost::FromHandle(hwnd);
  GdkWindow* window = host && host->Widget() ? gtk_widget_get_window(host->Widget()) : nullptr;
  const RECT& rc = control->GetPos();
  if (!window || rc.right <= rc.left || rc.bottom <= rc.top) return 0;
  GdkPixbuf* picture = gdk_pixbuf_get_from_window(window, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  if (!picture) return 0;
  const int channels = gdk_pixbuf_get_n_channels(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  const guchar* pixels = gdk_pixbuf_get_pixels(picture);
  int ink = 0;
  for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(picture); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (p[0] + p[1] + p[2] < 3 * 128) ++ink;
    }
  }
  g_object_unref(picture);
  return ink;
}

long PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Puts the X pointer where the click goes, so what opens at the pointer
// (menus) opens where a person would have clicked.
void WarpPointer(HWND hwnd, POINT client) {
  GtkWindowHost* host = GtkWindowHost::FromHandle(hwnd);
  GdkDisplay* display = gdk_display_get_default();
  if (!host || !display) return;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  const RECT window = host->GetWindowRect();
  gdk_device_warp(pointer, gdk_display_get_default_screen(display), window.left + client.x, window.top + client.y);
}

// When each window of the program painted, for the "painted" and "inked"
// steps: the GTK host tells every paint from the first on, so a window
// that painted before the script looked for it still has its first paint.
struct PaintTimes {
  long firstMs = -1;
  long lastMs = -1;
};

std::map<HWND, PaintTimes>& PaintsOfWindows() {
  // Never destroyed: windows may still paint while the program exits.
  static auto* paints = new std::map<HWND, PaintTimes>;
  return *paints;
}

void NotePaint(HWND hwnd) {
  PaintTimes& times = PaintsOfWindows()[hwnd];
  times.lastMs = ElapsedMs();
  if (times.firstMs < 0) times.firstMs = times.lastMs;
}

PaintTimes PaintsOf(HWND hwnd) {
  const auto found = PaintsOfWindows().find(hwnd);
  return found == PaintsOfWindows().end() ? PaintTimes{} : found->second;
}

enum class StepResult { kDone, kWait, kFailed };

// The file chooser dialog GTK shows for the desktop layer's open and save
// dialogs (without a portal the native chooser is this in-process dialog).
GtkFileChooser* FindFileChooserDialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkFileChooser* found = nullptr;
  for (GList* item = windows; item && !found; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && gtk_widget_get_visible(widget)) found = GTK_FILE_CHOOSER(widget);
  }
  g_list_free(windows);
  return found;
}

bool ChooserSelects(GtkFileChooser* chooser, const std::string& path) {
  gchar* selected = gtk_file_chooser_get_filename(chooser);
  const bool same = selected && path == selected;
  g_free(selected);
  return same;
}

// An open dialog selects a file only once its folder has loaded, and
// refuses to answer before; the step asks once and waits for the selection.
StepResult ChooseFile(const std::string& path) {
  static GtkFileChooser* asked = nullptr;
  GtkFileChooser* chooser = FindFileChooserDialog();
  if (!chooser) return StepResult::kWait;
  if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gchar* folder = g_path_get_dirname(path.c_str());
    gchar* name = g_path_get_basename(path.c_str());
    gtk_file_chooser_set_current_folder(chooser, folder);
    gtk_file_chooser_set_current_name(chooser, name);
    g_free(folder);
    g_free(name);
  } else if (!ChooserSelects(chooser, path)) {
    if (asked != chooser && !gtk_file_chooser_set_filename(chooser, path.c_str())) return StepResult::kFailed;
    asked = chooser;
    return StepResult::kWait;
  }
  asked = nullptr;
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  return StepResult::kDone;
}

std::int32_t Number(const std::string& word) { return static_cast<std::int32_t>(std::atol(word.c_str())); }

// Starts the collection on the step's first tick, then waits for its end;
// a failed collection fails the step.
StepResult CollectUnitTest(const UiScriptStep& step, long waitedMs) {
  static const UiScriptStep* started = nullptr;
  const std::int32_t classId = Number(step.words[0]);
  const std::int32_t codeId = Number(step.words[1]);
  ZUserObj& user = GetUserObj();
  if (started != &step) {
    started = &step;
    user.StartRecvUnitTest(classId, codeId);
  }
  RecvDetail detail;
  if (user.GetUnitTestRecvDetail(classId, codeId, detail) != 1) return StepResult::kFailed;
  if (detail.nState == RecvDetail::kStateFailed) return StepResult::kFailed;
  if (detail.nState == RecvDetail::kStateEnded) return StepResult::kDone;
  const long limit = step.words.size() > 2 ? std::atol(step.words[2].c_str()) : kDefaultWaitMs;
  return waitedMs >= limit ? StepResult::kFailed : StepResult::kWait;
}

StepResult ReviewUnitTest(const UiScriptStep& step) {
  std::vector<DoWorkRecord> details;
  GetUserObj().GetUnitTestDetails(Number(step.words[0]), Number(step.words[1]), details);
  if (details.empty() || !GetMainFramePointer()) return StepResult::kFailed;
  OpenReviewPaperPage(details.front().strDoWorkId, details);
  return StepResult::kDone;
}

// The time a step sets itself ("sleep", the waits, "collect"); -1 for the others.
long OwnTimeMs(const UiScriptStep& step) {
  if (step.verb == "sleep") return std::atol(step.words[0].c_str());
  const bool waits = step.verb == "wait" || step.verb == "waitother" || step.verb == "waitgone";
  const bool ownWait = step.verb == "collect" || step.verb == "waitcontrol" || step.verb == "waitrow";
  const std::size_t timeWord = waits                                                   ? 1
                               : ownWait                                              ? 2
                               : step.verb == "inked"                                 ? 3
                                                                                      : 0;
  if (timeWord == 0) return -1;
  return step.words.size() > timeWord ? std::atol(step.words[timeWord].c_str()) : kDefaultWaitMs;
}

// commit() marks the step as taken; steps that can open a modal loop call
// it before they act, so the ticks inside that loop go on with the next.
StepResult RunStep(const UiScriptStep& step, long waitedMs, const std::function<void()>& commit) {
  const auto& w = step.words;
  if (step.verb == "sleep") return waitedMs >= std::atol(w[0].c_str()) ? StepResult::kDone : StepResult::kWait;
  if (step.verb == "mark") {
    std::printf("brelo-ui: %s %ld\n", w[0].c_str(), ElapsedMs());
    std::fflush(stdout);
    return StepResult::kDone;
  }
  if (step.verb == "memory") {
    std::printf("brelo-ui: VmHWM %ld\n", PeakMemoryKb());
    std::fflush(stdout);
    return StepResult::kDone;
  }
  if (step.verb == "shotscreen") {
    return SaveScreenPicture(w[0]) ? StepResult::kDone : StepResult::kFailed;
  }
  if (step.verb == "filechooser") return ChooseFile(w[0]);
  if (step.verb == "collect") return CollectUnitTest(step, waitedMs);
  if (step.verb == "review") return ReviewUnitTest(step);
  if (step.verb == "waitother" || step.verb == "waitgone") {
    const bool exists = VisibleWindowExists(w[0], step.verb == "waitother");
    if (exists == (step.verb == "waitother")) return StepResult::kDone;
    const long limit = w.size() > 1 ? std::atol(w[1].c_str()) : kDefaultWaitMs;
    return waitedMs >= limit ? StepResult::kFailed : StepResult::kWait;
  }
  HWND hwnd = FindLocalWindow(w[0]);
  if (step.verb == "wait") {
    const long limit = w.size() > 1 ? std::atol(w[1].c_str()) : kDefaultWaitMs;
    if (hwnd) return StepResult::kDone;
    return waitedMs >= limit ? StepResult::kFailed : StepResult::kWait;
  }
  // A control not shown yet fails "waitcontrol" by its own time only.
  const bool ownTime = step.verb == "waitcontrol" || step.verb == "waitrow" || step.verb == "inked";
  const StepResult notYet = ownTime && waitedMs >= OwnTimeMs(step) ? StepResult::kFailed : StepResult::kWait;
  if (!hwnd) return notYet;
  if (step.verb == "painted") {
    const long paintedMs = PaintsOf(hwnd).firstMs;
    if (paintedMs < 0) return StepResult::kWait;
    std::printf("brelo-ui: %s %ld\n", w[1].c_str(), paintedMs);
    std::fflush(stdout);
    return StepResult::kDone;
  }
  if (step.verb == "shot") {
    // As a person sees it: menus, tooltips and dialogs over it included.
    std::string why;
    if (toolkit_gtk::SaveWindowPicture(hwnd, w[1], why)) return StepResult::kDone;
    std::fprintf(stderr, "brelo-ui: %s\n", why.c_str());
    return StepResult::kFailed;
  }
  if (step.verb == "post") {
    win::PostMessage(hwnd, static_cast<UINT>(std::atol(w[1].c_str())), static_cast<WPARAM>(std::atoll(w[2].c_str())),
                     static_cast<LPARAM>(std::atoll(w[3].c_str())));
    return StepResult::kDone;
  }
  if (step.verb == "key") {
    const UINT key = static_cast<UINT>(std::strtol(w[1].c_str(), nullptr, 0));
    toolkit::SendKey(hwnd, key, true);
    toolkit::SendKey(hwnd, key, false);
    return StepResult::kDone;
  }
  CControlUI* control = step.verb == "clicktext"  ? FindControlWithText(hwnd, w[1], w[2])
                        : step.verb == "clickrow" ? FindControlInRow(hwnd, w[1], w[2])
                        : step.verb == "waitrow"  ? FindControlInRow(hwnd, w[1], w[3])
                                                  : FindControl(hwnd, w[1]);
  if (!control || !control->IsVisible()) return notYet;
  // A control made a moment ago has no place until the next layout.
  const RECT& place = control->GetPos();
  if (place.right <= place.left || place.bottom <= place.top) return notYet;
  if (step.verb == "waitcontrol" || step.verb == "waitrow") return StepResult::kDone;
  if ((step.verb == "clickrow" || step.verb == "clicktext") && ScrollIntoView(control)) return notYet;
  if (step.verb == "inked") {
    // What the screen showed before the window painted again is stale.
    if (PaintsOf(hwnd).lastMs < ElapsedMs() - waitedMs) {
      if (auto* window = dynamic_cast<WindowImplBase*>(CWindowWnd::FromHandle(hwnd))) {
        window->GetPaintManager().Invalidate();
      }
      return notYet;
    }
    if (InkIn(hwnd, control) < kInkedPixels) return notYet;
    std::printf("brelo-ui: %s %ld\n", w[2].c_str(), ElapsedMs());
    std::fflush(stdout);
    return StepResult::kDone;
  }
  if (!control->IsEnabled()) return StepResult::kWait;
  commit();
  const POINT at = CenterOf(control);
  WarpPointer(hwnd, at);
  toolkit::SendMouseMove(hwnd, at, 0);
  toolkit::SendButtonDown(hwnd, at, toolkit::MouseButton::Left, MK_LBUTTON);
  // The press may have run a modal loop and closed the window meanwhile.
  if (win::IsWindow(hwnd)) toolkit::SendButtonUp(hwnd, at, toolkit::MouseButton::Left, 0);
  if (step.verb == "type" && win::IsWindow(hwnd)) toolkit::SendText(hwnd, w[2]);
  return StepResult::kDone;
}

gboolean OnTick(gpointer data) {
  auto* runner = static_cast<Runner*>(data);
  // A step that opened a modal loop is still on the stack below this tick;
  // the steps after it run from here.
  while (runner->next < runner->steps.size()) {
    const UiScriptStep& step = runner->steps[runner->next];
    if (runner->stepStartedMs < 0) runner->stepStartedMs = ElapsedMs();
    const long waited = ElapsedMs() - runner->stepStartedMs;
    if (runner->busy) return G_SOURCE_CONTINUE;
    runner->busy = true;
    const std::size_t index = runner->next;
    bool committed = false;
    StepResult result = RunStep(step, waited, [&] {
      committed = true;
      runner->next = index + 1;
      runner->stepStartedMs = -1;
      runner->busy = false;
    });
    if (committed) {
      if (result == StepResult::kDone) continue;
    }
    runner->busy = false;
    if (result == StepResult::kWait) {
      // Steps with a time of their own fail by it; the margin only catches
      // a step that never answers.
      const long own = OwnTimeMs(step);
      if (own < 0 ? waited > kDefaultWaitMs : waited > own + 30'000)
        result = StepResult::kFailed;
      else
        return G_SOURCE_CONTINUE;
    }
    if (result == StepResult::kFailed) {
      std::fprintf(stderr, "brelo-ui: failed: %s\n", step.line.c_str());
      std::fflush(stderr);
      std::_Exit(3);
    }
    runner->next = index + 1;
    runner->stepStartedMs = -1;
  }
  if (!runner->finished) {
    runner->finished = true;
    std::printf("brelo-ui: script-done %ld\n", ElapsedMs());
    std::fflush(stdout);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

bool ParseUiScript(const std::string& text, std::vector<UiScriptStep>& steps, std::string& error) {
  struct Shape {
    const char* verb;
    std::size_t minWords;
    std::size_t maxWords;
    bool textLast;  // the last word is the rest of the line (texts, paths)
  };
  static constexpr Shape kShapes[] = {
      {"wait", 1, 2, false},       {"waitother", 1, 2, false}, {"waitgone", 1, 2, false},
      {"waitcontrol", 2, 3, false}, {"click", 2, 2, false},    {"clicktext", 3, 3, true}, {"clickrow", 3, 3, true}, {"waitrow", 4, 4, true},
      {"type", 3, 3, true},        {"key", 2, 2, false},
      {"post", 4, 4, false},       {"sleep", 1, 1, false}, {"shot", 2, 2, true},  {"shotscreen", 1, 1, true},
      {"mark", 1, 1, false},       {"memory", 0, 0, false}, {"painted", 2, 2, false},
      {"filechooser", 1, 1, true}, {"collect", 2, 3, false},  {"review", 2, 2, false}, {"inked", 3, 4, false}};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    UiScriptStep step;
    step.line = line;
    in >> step.verb;
    if (step.verb.empty()) continue;
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes) {
      if (step.verb == s.verb) shape = &s;
    }
    if (!shape) {
      error = "line " + std::to_string(number) + ": unknown step \"" + step.verb + "\"";
      return false;
    }
    std::string word;
    while (step.words.size() + 1 < shape->maxWords && in >> word) step.words.push_back(word);
    if (shape->maxWords > 0) {
      std::string rest;
      std::getline(in >> std::ws, rest);
      if (!rest.empty()) step.words.push_back(rest);
    }
    if (step.words.size() < shape->minWords) {
      error = "line " + std::to_string(number) + ": \"" + step.verb + "\" needs " +
              std::to_string(shape->minWords) + " words";
      return false;
    }
    if (!shape->textLast && !step.words.empty() && step.words.back().find(' ') != std::string::npos) {
      error = "line " + std::to_string(number) + ": too many words";
      return false;
    }
    steps.push_back(std::move(step));
  }
  return true;
}

void StartUiScriptFromEnvironment() {
  const char* variable = std::getenv(kUiScriptVariable);
  if (!variable || !*variable) return;
  const std::string path = variable;
  // Read once: a program this one starts (the restart) runs without it.
  unsetenv(kUiScriptVariable);
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "brelo-ui: cannot read %s\n", path.c_str());
    return;
  }
  std::stringstream text;
  text << file.rdbuf();
  auto runner = std::make_unique<Runner>();
  std::string error;
  if (!ParseUiScript(text.str(), runner->steps, error)) {
    std::fprintf(stderr, "brelo-ui: %s: %s\n", path.c_str(), error.c_str());
    return;
  }
  toolkit_gtk::SetPaintObserver(NotePaint);
  // The marks count from the program's initialisation, after its libraries
  // were loaded: a parent that started it counts from its own clock.
  std::printf("brelo-ui: clock-origin %lld\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(g_processStart.time_since_epoch()).count()));
  std::fflush(stdout);
  // The ticks must also run inside the modal loops a step opens, which
  // are dispatched from within a tick.
  GSource* source = g_timeout_source_new(kTickMs);
  g_source_set_can_recurse(source, TRUE);
  // The runner lives as long as the source: GLib deletes it once the last
  // tick has returned, nested ticks included.
  g_source_set_callback(source, OnTick, runner.release(),
                        [](gpointer data) { delete static_cast<Runner*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}
