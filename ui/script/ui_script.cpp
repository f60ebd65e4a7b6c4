#include "ui/script/ui_script.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/window_picture.h"
#include "platform/toolkit/host_input.h"
#include "platform/toolkit/ui.h"
#include "platform/toolkit/window_impl_base.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "ui/script/gtk_dialog_steps.h"

namespace uiscript {

namespace {

constexpr guint kTickMs = 40;
// A control counts as showing text from this many dark pixels on.
constexpr int kInkedPixels = 50;

const auto g_processStart = std::chrono::steady_clock::now();

struct Runner {
  Verbs verbs;
  std::vector<Step> steps;
  std::size_t next = 0;
  long stepStartedMs = -1;
  bool busy = false;
  bool finished = false;
  std::string failurePicture;  // the screen when a step fails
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

// Whether the window painted since the step began; if not, a paint is
// asked for. What the screen showed before that paint may be stale.
bool PaintedSinceStepBegan(HWND hwnd, long waitedMs) {
  if (PaintsOf(hwnd).lastMs >= ElapsedMs() - waitedMs) return true;
  if (auto* window = dynamic_cast<WindowImplBase*>(CWindowWnd::FromHandle(hwnd))) {
    window->GetPaintManager().Invalidate();
  }
  return false;
}

// The step's own time, or -1 when it has none.
long OwnTimeMs(const Verb& verb, const Step& step) {
  if (verb.timeWord < 0) return -1;
  const auto word = static_cast<std::size_t>(verb.timeWord);
  return step.words.size() > word ? std::atol(step.words[word].c_str()) : kDefaultWaitMs;
}

StepResult WaitedTooLong(long waitedMs, long limitMs) {
  return waitedMs >= limitMs ? StepResult::kFailed : StepResult::kWait;
}

StepResult Sleep(const Step& step, long waitedMs, const std::function<void()>&) {
  return waitedMs >= std::atol(step.words[0].c_str()) ? StepResult::kDone : StepResult::kWait;
}

StepResult Mark(const Step& step, long, const std::function<void()>&) {
  Print(step.words[0] + " " + std::to_string(ElapsedMs()));
  return StepResult::kDone;
}

StepResult Memory(const Step&, long, const std::function<void()>&) {
  Print("VmHWM " + std::to_string(PeakMemoryKb()));
  return StepResult::kDone;
}

StepResult ShotScreen(const Step& step, long, const std::function<void()>&) {
  return SaveScreenPicture(step.words[0]) ? StepResult::kDone : StepResult::kFailed;
}

StepResult WaitForOthers(const Step& step, long waitedMs, const std::function<void()>&) {
  const bool wantShown = step.verb == "waitother";
  if (VisibleWindowExists(step.words[0], wantShown) == wantShown) return StepResult::kDone;
  return WaitedTooLong(waitedMs, step.words.size() > 1 ? std::atol(step.words[1].c_str()) : kDefaultWaitMs);
}

StepResult Wait(const Step& step, long waitedMs, const std::function<void()>&) {
  if (FindLocalWindow(step.words[0])) return StepResult::kDone;
  return WaitedTooLong(waitedMs, step.words.size() > 1 ? std::atol(step.words[1].c_str()) : kDefaultWaitMs);
}

StepResult Painted(const Step& step, long, const std::function<void()>&) {
  HWND hwnd = FindLocalWindow(step.words[0]);
  const long paintedMs = hwnd ? PaintsOf(hwnd).firstMs : -1;
  if (paintedMs < 0) return StepResult::kWait;
  Print(step.words[1] + " " + std::to_string(paintedMs));
  return StepResult::kDone;
}

// A picture of a window of the class written to the step's path by save;
// with fresh, once the window has painted since the step began, so that
// it shows what the steps before it did rather than an older screen.
StepFunction SaveStep(bool (*save)(HWND, const std::string&, std::string&), bool fresh) {
  return [save, fresh](const Step& step, long waitedMs, const std::function<void()>&) {
    HWND hwnd = FindLocalWindow(step.words[0]);
    if (!hwnd || (fresh && !PaintedSinceStepBegan(hwnd, waitedMs))) return StepResult::kWait;
    std::string why;
    if (save(hwnd, step.words[1], why)) return StepResult::kDone;
    std::fprintf(stderr, "brelo-ui: %s\n", why.c_str());
    return StepResult::kFailed;
  };
}

StepResult Post(const Step& step, long, const std::function<void()>&) {
  const auto& w = step.words;
  HWND hwnd = FindLocalWindow(w[0]);
  if (!hwnd) return StepResult::kWait;
  win::PostMessage(hwnd, static_cast<UINT>(std::atol(w[1].c_str())), static_cast<WPARAM>(std::atoll(w[2].c_str())),
                   static_cast<LPARAM>(std::atoll(w[3].c_str())));
  return StepResult::kDone;
}

StepResult Key(const Step& step, long, const std::function<void()>&) {
  HWND hwnd = FindLocalWindow(step.words[0]);
  if (!hwnd) return StepResult::kWait;
  const UINT key = static_cast<UINT>(std::strtol(step.words[1].c_str(), nullptr, 0));
  toolkit::SendKey(hwnd, key, true);
  toolkit::SendKey(hwnd, key, false);
  return StepResult::kDone;
}

// The control a step on a control is about, if the window has it.
CControlUI* FindStepControl(const Step& step, HWND hwnd) {
  const auto& w = step.words;
  if (step.verb == "clicktext") return FindControlWithText(hwnd, w[1], w[2]);
  if (step.verb == "waittext") return FindControlWithText(hwnd, w[1], w[3]);
  if (step.verb == "clickrow") return FindControlInRow(hwnd, w[1], w[2]);
  if (step.verb == "waitrow") return FindControlInRow(hwnd, w[1], w[3]);
  return FindControl(hwnd, w[1]);
}

// Visible and placed: a control made a moment ago has no place until the
// next layout.
bool Shown(CControlUI* control) {
  if (!control || !control->IsVisible()) return false;
  const RECT& place = control->GetPos();
  return place.right > place.left && place.bottom > place.top;
}

// The steps on one control of a window: waiting for it, clicking it,
// typing into it, looking for its text on the screen. Those with a time of
// their own fail by it while the control is not shown yet.
StepResult OnControl(const Step& step, long waitedMs, const std::function<void()>& commit, long ownTimeMs) {
  const auto& w = step.words;
  const StepResult notYet = ownTimeMs >= 0 ? WaitedTooLong(waitedMs, ownTimeMs) : StepResult::kWait;
  HWND hwnd = FindLocalWindow(w[0]);
  if (!hwnd) return notYet;
  CControlUI* control = FindStepControl(step, hwnd);
  if (!Shown(control)) return notYet;
  if (step.verb == "waitcontrol" || step.verb == "waitrow" || step.verb == "waittext") return StepResult::kDone;
  if ((step.verb == "clickrow" || step.verb == "clicktext") && ScrollIntoView(control)) return notYet;
  if (step.verb == "inked") {
    if (!PaintedSinceStepBegan(hwnd, waitedMs)) return notYet;
    if (InkIn(hwnd, control) < kInkedPixels) return notYet;
    Print(w[2] + " " + std::to_string(ElapsedMs()));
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

bool IsControlVerb(const std::string& verb) {
  for (const char* name : {"waitcontrol", "click", "clicktext", "clickrow", "waitrow", "waittext", "type", "inked"}) {
    if (verb == name) return true;
  }
  return false;
}

// What a step that gave up was waiting for, as the screen stands now.
std::string Awaited(const Step& step) {
  const std::string& windowClass = step.words.empty() ? std::string() : step.words[0];
  if (step.verb == "wait") return "a window " + windowClass + " of this program";
  if (step.verb == "waitother") return "a window " + windowClass + " of another program";
  if (step.verb == "waitgone") return "no window " + windowClass + " (one still shows)";
  if (step.verb == "painted") return "the first paint of " + windowClass;
  const bool onWindow = IsControlVerb(step.verb) || step.verb == "shot";
  if (!onWindow) return "the step to be done";
  HWND hwnd = FindLocalWindow(windowClass);
  if (!hwnd) return "a window " + windowClass + " (none shows)";
  if (step.verb == "shot") return "a paint of " + windowClass + " (none came)";
  CControlUI* control = FindStepControl(step, hwnd);
  std::string what = "the control " + step.words[1];
  if (step.verb == "clicktext" || step.verb == "waittext") what += " with the text \"" + step.words.back() + "\"";
  if (step.verb == "clickrow" || step.verb == "waitrow") what += " in a row showing \"" + step.words.back() + "\"";
  what += " in " + windowClass;
  if (!control) return what + " (the window has none such)";
  if (!Shown(control)) return what + " (hidden or not placed)";
  if (!control->IsEnabled()) return what + " (disabled)";
  if (step.verb == "inked") return "ink of " + what + " on the screen";
  return what;
}

// Ends the program on a step that cannot be done: says what it waited for
// and keeps a picture of the screen at that moment beside the script.
[[noreturn]] void Fail(const Runner& runner, const Step& step, long waitedMs) {
  std::string picture = "none";
  if (!runner.failurePicture.empty() && SaveScreenPicture(runner.failurePicture)) picture = runner.failurePicture;
  std::fprintf(stderr, "brelo-ui: failed: %s (after %ld ms, awaited: %s; the screen then: %s)\n", step.line.c_str(),
               waitedMs, Awaited(step).c_str(), picture.c_str());
  std::fflush(stderr);
  std::_Exit(kFailedExitCode);
}

gboolean OnTick(gpointer data) {
  auto* runner = static_cast<Runner*>(data);
  // A step that opened a modal loop is still on the stack below this tick;
  // the steps after it run from here.
  while (runner->next < runner->steps.size()) {
    const Step& step = runner->steps[runner->next];
    const Verb& verb = *runner->verbs.Find(step.verb);
    if (runner->stepStartedMs < 0) runner->stepStartedMs = ElapsedMs();
    const long waited = ElapsedMs() - runner->stepStartedMs;
    if (runner->busy) return G_SOURCE_CONTINUE;
    runner->busy = true;
    const std::size_t index = runner->next;
    bool committed = false;
    StepResult result = verb.run(step, waited, [&] {
      committed = true;
      runner->next = index + 1;
      runner->stepStartedMs = -1;
      runner->busy = false;
    });
    if (committed && result == StepResult::kDone) continue;
    runner->busy = false;
    if (result == StepResult::kWait) {
      // Steps with a time of their own fail by it; the margin only catches
      // a step that never answers.
      const long own = OwnTimeMs(verb, step);
      if (own < 0 ? waited > kDefaultWaitMs : waited > own + 30'000)
        result = StepResult::kFailed;
      else
        return G_SOURCE_CONTINUE;
    }
    if (result == StepResult::kFailed) Fail(*runner, step, waited);
    runner->next = index + 1;
    runner->stepStartedMs = -1;
  }
  if (!runner->finished) {
    runner->finished = true;
    Print("script-done " + std::to_string(ElapsedMs()));
  }
  return G_SOURCE_REMOVE;
}

// The steps on controls, with their own times where they have one.
StepFunction ControlStep(int timeWord) {
  return [timeWord](const Step& step, long waitedMs, const std::function<void()>& commit) {
    const auto word = static_cast<std::size_t>(timeWord);
    const long own = timeWord < 0 ? -1 : step.words.size() > word ? std::atol(step.words[word].c_str()) : kDefaultWaitMs;
    return OnControl(step, waitedMs, commit, own);
  };
}

}  // namespace

Verbs::Verbs() {
  auto choose = [](bool foldersOnly) {
    return [foldersOnly](const Step& step, long, const std::function<void()>&) {
      return detail::ChooseInFileDialog(step.words[0], foldersOnly);
    };
  };
  verbs_ = {
      {"wait", 1, 2, false, 1, Wait},
      {"waitother", 1, 2, false, 1, WaitForOthers},
      {"waitgone", 1, 2, false, 1, WaitForOthers},
      {"waitcontrol", 2, 3, false, 2, ControlStep(2)},
      {"click", 2, 2, false, -1, ControlStep(-1)},
      {"clicktext", 3, 3, true, -1, ControlStep(-1)},
      {"clickrow", 3, 3, true, -1, ControlStep(-1)},
      {"waitrow", 4, 4, true, 2, ControlStep(2)},
      {"waittext", 4, 4, true, 2, ControlStep(2)},
      {"type", 3, 3, true, -1, ControlStep(-1)},
      {"key", 2, 2, false, -1, Key},
      {"post", 4, 4, false, -1, Post},
      {"sleep", 1, 1, false, 0, Sleep},
      // As a person sees it: menus, tooltips and dialogs over it included.
      {"shot", 2, 2, true, -1, SaveStep(toolkit_gtk::SaveWindowPicture, true)},
      {"icon", 2, 2, true, -1, SaveStep(toolkit_gtk::SaveWindowIcon, false)},
      {"shotscreen", 1, 1, true, -1, ShotScreen},
      {"shotdialog", 1, 1, true, -1,
       [](const Step& step, long, const std::function<void()>&) { return detail::SaveDialogPicture(step.words[0]); }},
      {"filechooser", 1, 1, true, -1, choose(false)},
      {"folderchooser", 1, 1, true, -1, choose(true)},
      {"msgbox", 1, 2, true, -1,
       [](const Step& step, long, const std::function<void()>& commit) {
         return detail::AnswerMessageBox(step, commit);
       }},
      {"painted", 2, 2, false, -1, Painted},
      {"inked", 3, 4, false, 3, ControlStep(3)},
      {"mark", 1, 1, false, -1, Mark},
      {"memory", 0, 0, false, -1, Memory},
  };
}

bool Verbs::Add(Verb verb) {
  if (verb.name.empty() || !verb.run || verb.maxWords < verb.minWords || Find(verb.name)) return false;
  if (verb.timeWord >= static_cast<int>(verb.maxWords)) return false;
  verbs_.push_back(std::move(verb));
  return true;
}

const Verb* Verbs::Find(const std::string& name) const {
  for (const Verb& verb : verbs_) {
    if (verb.name == name) return &verb;
  }
  return nullptr;
}

bool Verbs::Parse(const std::string& text, std::vector<Step>& steps, std::string& error) const {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    Step step;
    step.line = line;
    in >> step.verb;
    if (step.verb.empty()) continue;
    const Verb* shape = Find(step.verb);
    if (!shape) {
      error = "line " + std::to_string(number) + ": unknown step \"" + step.verb + "\"";
      return false;
    }
    std::string word;
    while (step.words.size() + 1 < shape->maxWords && in >> word) step.words.push_back(word);
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (!rest.empty() && shape->maxWords == 0) {
      error = "line " + std::to_string(number) + ": too many words";
      return false;
    }
    if (!rest.empty()) step.words.push_back(rest);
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

long ElapsedMs() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_processStart)
          .count());
}

void Print(const std::string& text) {
  std::printf("brelo-ui: %s\n", text.c_str());
  std::fflush(stdout);
}

bool StartFromEnvironment(Verbs verbs, const char* variable) {
  const char* named = std::getenv(variable);
  if (!named || !*named) return false;
  const std::string path = named;
  // Read once: a program this one starts (the restart) runs without it.
  unsetenv(variable);
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "brelo-ui: cannot read %s\n", path.c_str());
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  auto runner = std::make_unique<Runner>();
  runner->verbs = std::move(verbs);
  runner->failurePicture = path + ".failed.png";
  std::string error;
  if (!runner->verbs.Parse(text.str(), runner->steps, error)) {
    std::fprintf(stderr, "brelo-ui: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  toolkit_gtk::SetPaintObserver(NotePaint);
  // The marks count from the program's initialisation, after its libraries
  // were loaded: a parent that started it counts from its own clock.
  Print("clock-origin " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(g_processStart.time_since_epoch()).count()));
  // The ticks must also run inside the modal loops a step opens, which
  // are dispatched from within a tick.
  GSource* source = g_timeout_source_new(kTickMs);
  g_source_set_can_recurse(source, TRUE);
  // The runner lives as long as the source: GLib deletes it once the last
  // tick has returned, nested ticks included.
  g_source_set_callback(source, OnTick, runner.release(), [](gpointer data) { delete static_cast<Runner*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
  return true;
}

}  // namespace uiscript
