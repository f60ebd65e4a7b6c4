// CPaintManagerUI, first half: the tree, names, layout and painting,
// window metrics, fonts, images, focus, timers, option groups and
// notifications. Messages are in paint_manager_input.cpp.
#include "platform/toolkit/paint_manager.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>

#include "platform/toolkit/button.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/text_util.h"
#include "platform/toolkit/thread_check.h"
#include "platform/toolkit/window.h"
#include "platform/toolkit/window_host.h"
#include "platform/win/clock.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"

namespace {

// These two are set and read without locking, unlike the resource source below.
HINSTANCE g_instance = nullptr;
std::string g_resourcePath;
// Switched by windows built from archives, read by managers as they start.
std::mutex g_sourceMutex;
toolkit::ResourceSourcePtr g_resourceSource;
std::string g_resourceZip;

// Appends '/' to a non-empty path that lacks one, so file names can be joined to it. An empty path
// stays empty.
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

// Appends the item unless it is null or already listed. The result tells the caller whether the
// list changed.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

template <typename T>
bool RemoveItem(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

template <typename T>
bool Contains(const std::vector<T*>& list, T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// The owner thread is recorded here and again in Init. m_alive is shared so that weak copies in
// posted tasks can tell whether the manager still exists.
CPaintManagerUI::CPaintManagerUI() : m_ownerThread(std::this_thread::get_id()), m_alive(std::make_shared<bool>(true)) {
  toolkit::EnsureFontConfiguration();
  m_defaultFont.sFontName = "微软雅黑";
  m_defaultFont.iSize = 12;
}

// Timers are removed first, while m_hWndPaint still names their window. The root pointer is
// cleared before the tree is deleted, then controls queued for delayed cleanup are deleted.
CPaintManagerUI::~CPaintManagerUI() {
  RemoveAllTimers();
  if (m_hWndPaint) win::KillTimer(m_hWndPaint, kHoverTimerId);
  CControlUI* root = m_pRoot;
  m_pRoot = nullptr;
  delete root;
  std::vector<CControlUI*> pending;
  pending.swap(m_aDelayedCleanup);
  for (CControlUI* control : pending) delete control;
}

void CPaintManagerUI::Init(HWND hWnd) {
  m_hWndPaint = hWnd;
  // Takes the resource source current at this moment; a later SetResourceSource does not change
  // this manager.
  m_resourceSource = GetResourceSource();
  m_ownerThread = std::this_thread::get_id();
}

IWindowHost* CPaintManagerUI::GetHost() const {
  CWindowWnd* window = CWindowWnd::FromHandle(m_hWndPaint);
  return window ? window->GetHost() : nullptr;
}

double CPaintManagerUI::GetDeviceScale() const {
  IWindowHost* host = GetHost();
  return host ? host->GetDeviceScale() : 1.0;
}

// ---- process-wide settings -------------------------------------------------

void CPaintManagerUI::SetInstance(HINSTANCE instance) { g_instance = instance; }

HINSTANCE CPaintManagerUI::GetInstance() { return g_instance; }

std::string CPaintManagerUI::GetInstancePath() {
  char buffer[PATH_MAX];
  // Leaves one byte spare in the buffer. A failed read gives "./". Otherwise the directory is
  // returned with its trailing slash, so /opt/app/bin/app gives /opt/app/bin/.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

void CPaintManagerUI::SetResourcePath(const std::string& path) {
  std::string slashed = path;
  // Backslashes become slashes and a trailing slash is added, so skins\blue becomes skins/blue/.
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  g_resourcePath = WithSlash(slashed);
}

std::string CPaintManagerUI::GetResourcePath() { return g_resourcePath; }

void CPaintManagerUI::SetResourceSource(toolkit::ResourceSourcePtr source) {
  std::lock_guard lock(g_sourceMutex);
  g_resourceSource = std::move(source);
}

toolkit::ResourceSourcePtr CPaintManagerUI::GetResourceSource() {
  std::lock_guard lock(g_sourceMutex);
  return g_resourceSource;
}

bool CPaintManagerUI::SetResourceZip(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  // A relative name is joined to the resource path. An empty name, or an archive that cannot be
  // opened, clears the source and returns false, though the name is still stored.
  if (!path.empty() && path.front() != '/') path = GetResourcePath() + path;
  toolkit::ResourceSourcePtr source = path.empty() ? nullptr : toolkit::OpenZipSource(path);
  if (!source) std::fprintf(stderr, "toolkit: the skin archive %s cannot be opened\n", path.c_str());
  std::lock_guard lock(g_sourceMutex);
  g_resourceZip = name;
  g_resourceSource = std::move(source);
  return g_resourceSource != nullptr;
}

std::string CPaintManagerUI::GetResourceZip() {
  std::lock_guard lock(g_sourceMutex);
  return g_resourceZip;
}

// ---- tree ------------------------------------------------------------------

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  toolkit::CheckUiThread(this, "CPaintManagerUI::AttachDialog");
  // Focus is dropped, with its events and notifications, while the old tree is still attached.
  // Event pointers are cleared so none points into the old tree.
  SetFocus(nullptr);
  m_pEventKey = m_pEventHover = m_pEventClick = nullptr;
  // The old tree may be the one whose event got us here: it goes later.
  if (m_pRoot) AddDelayedCleanup(m_pRoot);
  m_pRoot = root;
  m_bFirstLayout = true;
  NeedUpdate();
  // A null root leaves the manager with no tree and returns false.
  return root && InitControls(root, nullptr);
}

void CPaintManagerUI::RegisterName(CControlUI* control) {
  // Keys are case-folded. The same control is entered once, but several controls may share a name,
  // and a lookup by name returns one of them.
  if (control->GetName().empty()) return;
  const std::string key = toolkit::FoldCase(control->GetName());
  auto range = m_mNameHash.equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == control) return;
  m_mNameHash.emplace(key, control);
}

// Adds an entry for every named control in the subtree without checking for one already there.
void CPaintManagerUI::RegisterNames(CControlUI* control) {
  control->FindControl(
      [this](CControlUI* c) {
        if (!c->GetName().empty()) m_mNameHash.emplace(toolkit::FoldCase(c->GetName()), c);
        return false;
      },
      UIFIND_ALL);
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (!control) return false;
  toolkit::CheckUiThread(this, "CPaintManagerUI::InitControls");
  RegisterNames(control);
  // A null parent keeps the control's current parent.
  control->SetManager(this, parent ? parent : control->GetParent(), true);
  NeedUpdate();
  return true;
}

// Removes each reference the manager holds to one control: the root, focus, hover, click and key
// pointers, its timers, its name entries, its option group entry and its queued async
// notifications. It does not recurse; ReapTree walks the subtree.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (!control) return;
  for (CControlUI** slot : {&m_pRoot, &m_pFocus, &m_pEventHover, &m_pEventClick, &m_pEventKey})
    if (*slot == control) *slot = nullptr;
  KillTimer(control);
  auto range = m_mNameHash.equal_range(toolkit::FoldCase(control->GetName()));
  // Erases only the entry pointing at this control; others sharing the name stay.
  for (auto it = range.first; it != range.second;) it = it->second == control ? m_mNameHash.erase(it) : std::next(it);
  if (auto* option = dynamic_cast<COptionUI*>(control)) RemoveOptionGroup(option->GetGroup(), option);
  std::erase_if(m_aAsyncNotify, [control](const TNotifyUI& msg) { return msg.pSender == control; });
}

void CPaintManagerUI::ReapTree(CControlUI* control) {
  if (!control) return;
  control->FindControl(
      [this](CControlUI* c) {
        ReapObjects(c);
        return false;
      },
      UIFIND_ALL);
}

// Duplicates are ignored. The subtree is unhooked now and deleted in FlushDelayedWork, so a
// control can be removed from inside its own event.
void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
  if (!control || Contains(m_aDelayedCleanup, control)) return;
  // Out of the tree now (names, focus, hover), deleted later.
  ReapTree(control);
  control->SetManager(this, nullptr, false);
  m_aDelayedCleanup.push_back(control);
  PostDelayedWork();
}

// Called after a name change. An entry under oldName is re-keyed to the new name if the control is
// still in the root's tree. A control with no entry under a non-empty oldName is left alone. A
// control that had no name before gets an entry only if it is in the tree.
void CPaintManagerUI::RenameControl(CControlUI* control, const std::string& oldName) {
  auto range = m_mNameHash.equal_range(toolkit::FoldCase(oldName));
  bool known = false;
  for (auto it = range.first; it != range.second;) {
    if (it->second == control) {
      it = m_mNameHash.erase(it);
      known = true;
    } else {
      ++it;
    }
  }
  // Only controls of the tree are named here; one not yet (or no longer)
  // in it gets its entry from InitControls.
  if (!known && !oldName.empty()) return;
  bool inTree = m_pRoot && m_pRoot->FindControl([control](CControlUI* c) { return c == control; }, UIFIND_ALL);
  if (inTree && !control->GetName().empty()) m_mNameHash.emplace(toolkit::FoldCase(control->GetName()), control);
}

// Lays out first, so hit tests use current positions. The result is the first control the visible,
// hit-test, top-first search lets through at pt, or null.
CControlUI* CPaintManagerUI::FindControl(POINT pt) {
  UpdateLayout();
  if (!m_pRoot) return nullptr;
  return m_pRoot->FindControl([](CControlUI*) { return true; }, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST,
                              &pt);
}

CControlUI* CPaintManagerUI::FindControl(const std::string& name) const {
  auto it = m_mNameHash.find(toolkit::FoldCase(name));
  return it == m_mNameHash.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) {
  UpdateLayout();
  if (!parent) parent = m_pRoot;
  if (!parent) return nullptr;
  return parent->FindControl([](CControlUI*) { return true; }, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST,
                             &pt);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const std::string& name) const {
  if (!parent) parent = m_pRoot;
  if (!parent) return nullptr;
  return parent->FindControl([&](CControlUI* c) { return toolkit::EqualsNoCase(c->GetName(), name); }, UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, const std::string& className,
                                                   int index) const {
  if (!parent) parent = m_pRoot;
  if (!parent) return nullptr;
  int seen = 0;
  // seen counts only class matches, so index 0 is the first control of that class in visit order
  // and index 2 the third. A negative index never matches.
  return parent->FindControl(
      [&](CControlUI* c) { return toolkit::EqualsNoCase(c->GetClass(), className) && seen++ == index; }, UIFIND_ALL);
}

// ---- layout and paint ------------------------------------------------------

void CPaintManagerUI::UpdateLayout() {
  // Does nothing without a root or a pending update. With an empty client area it also returns
  // early, and the pending flag stays set for a later call.
  if (!m_pRoot || !m_bUpdateNeeded) return;
  SIZE client = GetClientSize();
  RECT rc{0, 0, client.cx, client.cy};
  if (rc.IsEmpty()) return;
  m_bUpdateNeeded = false;
  // A root that needs an update or has moved is laid out in full. Otherwise only visible controls
  // flagged for update are repositioned in place.
  if (m_pRoot->IsUpdateNeeded() || !(m_pRoot->GetPos() == rc)) {
    m_pRoot->SetPos(rc, true);
  } else {
    std::vector<CControlUI*> stale;
    m_pRoot->FindControl(
        [&](CControlUI* c) {
          stale.push_back(c);
          return false;
        },
        UIFIND_VISIBLE | UIFIND_UPDATETEST);
    // Controls are collected first and repositioned after the walk, so SetPos never runs inside
    // the search.
    for (CControlUI* c : stale)
      if (c->IsUpdateNeeded()) c->SetPos(c->GetPos(), true);
  }
  // The first layout that runs after AttachDialog sends windowinit once.
  if (m_bFirstLayout) {
    m_bFirstLayout = false;
    SendNotify(m_pRoot, UI_NOTIFY_WINDOWINIT);
  }
}

void CPaintManagerUI::Invalidate() {
  SIZE client = GetClientSize();
  Invalidate(RECT{0, 0, client.cx, client.cy});
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
  if (IWindowHost* host = GetHost()) host->InvalidateRect(rc);
}

void CPaintManagerUI::Paint() {
  IWindowHost* host = GetHost();
  if (!host) return;
  UpdateLayout();
  RECT rcPaint;
  // A null context means nothing to paint, and both drawing and EndPaint are skipped.
  cairo_t* cr = host->BeginPaint(rcPaint);
  if (!cr) return;
  cairo_save(cr);
  cairo_rectangle(cr, rcPaint.left, rcPaint.top, rcPaint.Width(), rcPaint.Height());
  cairo_clip(cr);
  // The dirty area is cleared to transparent before the tree repaints it, so no old pixels remain
  // under it.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (m_pRoot) m_pRoot->DoPaint(cr, rcPaint);
  cairo_restore(cr);
  host->EndPaint();
}

// ---- window metrics --------------------------------------------------------

SIZE CPaintManagerUI::GetClientSize() const {
  IWindowHost* host = GetHost();
  if (!host) return {};
  // The client size is the full size of the host's window rectangle, or zero without a host.
  RECT rc = host->GetWindowRect();
  return {rc.Width(), rc.Height()};
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
  // The size is remembered even without a host. With one, the window keeps its top-left corner and
  // takes the new size.
  m_szInitWindowSize = {cx, cy};
  if (IWindowHost* host = GetHost()) {
    RECT rc = host->GetWindowRect();
    host->SetWindowRect({rc.left, rc.top, rc.left + cx, rc.top + cy});
  }
}

void CPaintManagerUI::SetRoundCorner(int cx, int cy) {
  m_szRoundCorner = {cx, cy};
  if (IWindowHost* host = GetHost()) host->SetRoundCorner(m_szRoundCorner);
}

void CPaintManagerUI::SetMinInfo(int cx, int cy) {
  // Negative sizes are ignored; zero is accepted.
  if (cx >= 0 && cy >= 0) m_szMinWindow = {cx, cy};
}

void CPaintManagerUI::SetMaxInfo(int cx, int cy) {
  if (cx >= 0 && cy >= 0) m_szMaxWindow = {cx, cy};
}

// ---- fonts and colours -----------------------------------------------------

void CPaintManagerUI::SetDefaultFont(const std::string& name, int size, bool bold, bool underline, bool italic) {
  m_defaultFont = TFontInfo{name, size, bold, underline, italic};
  // Cached line heights depend on the default font, so they are dropped and the tree is marked for
  // layout.
  m_lineHeights.clear();
  if (m_pRoot) m_pRoot->NeedUpdate();
}

int CPaintManagerUI::AddFont(const std::string& name, int size, bool bold, bool underline, bool italic) {
  m_aCustomFonts.push_back(TFontInfo{name, size, bold, underline, italic});
  // Returns the index the new font takes: 0 for the first one added.
  return static_cast<int>(m_aCustomFonts.size()) - 1;
}

const TFontInfo& CPaintManagerUI::GetFontInfo(int index) const {
  // Any index outside the custom fonts, such as -1, gives the default font.
  if (index >= 0 && index < GetCustomFontCount()) return m_aCustomFonts[index];
  return m_defaultFont;
}

int CPaintManagerUI::GetFontLineHeight(int index) const {
  // Out-of-range indexes share the default font's cache slot, key -1. Each height is measured
  // once, from the single-line size of the sample character 中.
  if (index < 0 || index >= GetCustomFontCount()) index = -1;
  auto [it, added] = m_lineHeights.try_emplace(index, 0);
  // Measured as DrawText lays a line out, so labels fit their text.
  if (added) it->second = CRenderEngine::GetTextSize(const_cast<CPaintManagerUI*>(this), "中", index, DT_SINGLELINE).cy;
  return it->second;
}

// ---- images ----------------------------------------------------------------

std::string CPaintManagerUI::ResolveImagePath(const std::string& file) const {
  if (file.empty() || file.front() == '/') return file;
  std::string path = file;
  std::replace(path.begin(), path.end(), '\\', '/');
  return GetResourcePath() + path;
}

toolkit::ImagePtr CPaintManagerUI::GetImage(const std::string& file, std::optional<DWORD> mask) const {
  // Relative names load from the resource source when there is one. Absolute paths, and managers
  // without a source, load from the file system relative to the resource path. The current device
  // scale goes to the cache with each request.
  if (m_resourceSource && !file.empty() && file.front() != '/') {
    return toolkit::ImageCache::Get().Load(*m_resourceSource, file, mask, GetDeviceScale());
  }
  std::string path = ResolveImagePath(file);
  if (path.empty()) return nullptr;
  return toolkit::ImageCache::Get().Load(path, mask, GetDeviceScale());
}

void CPaintManagerUI::RemoveImage(const std::string& file) {
  // Uses the same choice of key as GetImage, so the matching cache entry is removed.
  if (m_resourceSource && !file.empty() && file.front() != '/') {
    toolkit::ImageCache::Get().Remove(toolkit::ImageCache::KeyOf(*m_resourceSource, file));
    return;
  }
  toolkit::ImageCache::Get().Remove(ResolveImagePath(file));
}

// ---- focus and mouse -------------------------------------------------------

void CPaintManagerUI::SetFocus(CControlUI* control) {
  toolkit::CheckUiThread(this, "CPaintManagerUI::SetFocus");
  // Setting the current focus again does nothing; null only clears focus.
  if (control == m_pFocus) return;
  if (control)
    if (IWindowHost* host = GetHost()) host->SetFocus();
  if (CControlUI* old = m_pFocus) {
    m_pFocus = nullptr;
    // The old control loses focus first and gets the new control in wParam. m_pFocus is already
    // null while its handler runs.
    TEventUI event = MakeEvent(UIEVENT_KILLFOCUS, old, m_ptLastMousePos, reinterpret_cast<WPARAM>(control), 0);
    old->Event(event);
    SendNotify(old, UI_NOTIFY_KILLFOCUS);
  }
  // A control of another manager, or one that is hidden or disabled, is refused after the old
  // focus is lost, so focus ends up nowhere.
  if (!control || control->GetManager() != this || !control->IsVisible() || !control->IsEnabled()) return;
  m_pFocus = control;
  TEventUI event = MakeEvent(UIEVENT_SETFOCUS, control, m_ptLastMousePos, 0, 0);
  control->Event(event);
  SendNotify(control, UI_NOTIFY_SETFOCUS);
}

bool CPaintManagerUI::SetNextTabControl(bool forward) {
  if (!m_pRoot) return false;
  std::vector<CControlUI*> stops;
  m_pRoot->FindControl(
      [&](CControlUI* c) {
        if ((c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsKeyboardEnabled()) stops.push_back(c);
        return false;
      },
      UIFIND_VISIBLE | UIFIND_ENABLED);
  if (stops.empty()) return false;
  // FindControl visits containers after their children; tab order is the
  // order the stops were visited in.
  auto it = std::find(stops.begin(), stops.end(), m_pFocus);
  // With three stops and focus on index 1, forward gives 2 and backward gives 0; from index 2,
  // forward wraps to 0. With focus on no stop, forward starts at the first stop and backward at
  // the last.
  size_t next = 0;
  if (it != stops.end()) {
    size_t at = static_cast<size_t>(it - stops.begin());
    next = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
  } else if (!forward) {
    next = stops.size() - 1;
  }
  SetFocus(stops[next]);
  return true;
}

void CPaintManagerUI::SetCapture() {
  if (IWindowHost* host = GetHost()) host->SetCapture(true);
  m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture() {
  if (!m_bMouseCapture) return;
  if (IWindowHost* host = GetHost()) host->SetCapture(false);
  m_bMouseCapture = false;
}

void CPaintManagerUI::SetCursor(int cursorId) {
  if (IWindowHost* host = GetHost()) host->SetCursor(cursorId);
}

// ---- timers ----------------------------------------------------------------

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT timerId, UINT elapseMs) {
  toolkit::CheckUiThread(this, "CPaintManagerUI::SetTimer");
  // Needs a control and a window. Setting an existing control and id pair again reuses its
  // platform id with the new interval.
  if (!control || !m_hWndPaint) return false;
  for (const TimerInfo& timer : m_aTimers)
    if (timer.sender == control && timer.localId == timerId)
      return win::SetTimer(m_hWndPaint, timer.platformId, elapseMs) != 0;
  UINT_PTR platformId = m_uNextTimerId++;
  // Platform ids come from one counter; the hover timer's id is skipped so a control timer does
  // not take it.
  if (platformId == kHoverTimerId) platformId = m_uNextTimerId++;
  // On failure nothing is recorded, though the counter has still advanced.
  if (!win::SetTimer(m_hWndPaint, platformId, elapseMs)) return false;
  m_aTimers.push_back({control, timerId, platformId});
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT timerId) {
  auto it = std::find_if(m_aTimers.begin(), m_aTimers.end(), [&](const TimerInfo& timer) {
    return timer.sender == control && timer.localId == timerId;
  });
  if (it == m_aTimers.end()) return false;
  if (m_hWndPaint) win::KillTimer(m_hWndPaint, it->platformId);
  m_aTimers.erase(it);
  return true;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  std::erase_if(m_aTimers, [&](const TimerInfo& timer) {
    if (timer.sender != control) return false;
    if (m_hWndPaint) win::KillTimer(m_hWndPaint, timer.platformId);
    return true;
  });
}

// Platform timers are only killed when there is a window; the list is cleared either way.
void CPaintManagerUI::RemoveAllTimers() {
  if (m_hWndPaint)
    for (const TimerInfo& timer : m_aTimers) win::KillTimer(m_hWndPaint, timer.platformId);
  m_aTimers.clear();
}

// ---- option groups ---------------------------------------------------------

bool CPaintManagerUI::AddOptionGroup(const std::string& group, COptionUI* option) {
  // Empty group names are refused. A group's list is made on first use and erased by
  // RemoveOptionGroup once it is empty.
  if (group.empty()) return false;
  return AddOnce(m_mOptionGroups[group], option);
}

std::vector<COptionUI*> CPaintManagerUI::GetOptionGroup(const std::string& group) const {
  auto it = m_mOptionGroups.find(group);
  // Returns a copy, so callers may change the group while walking the result.
  return it == m_mOptionGroups.end() ? std::vector<COptionUI*>{} : it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const std::string& group, COptionUI* option) {
  auto it = m_mOptionGroups.find(group);
  if (it == m_mOptionGroups.end()) return;
  RemoveItem(it->second, option);
  if (it->second.empty()) m_mOptionGroups.erase(it);
}

// ---- notifications and filters ---------------------------------------------

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) { return AddOnce(m_aNotifiers, notifier); }
bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) { return RemoveItem(m_aNotifiers, notifier); }
bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) { return AddOnce(m_aPreMessageFilters, filter); }
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
  return RemoveItem(m_aPreMessageFilters, filter);
}
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) { return AddOnce(m_aMessageFilters, filter); }
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) { return RemoveItem(m_aMessageFilters, filter); }

void CPaintManagerUI::SendNotify(CControlUI* control, const std::string& type, WPARAM wParam, LPARAM lParam,
                                 bool async) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  toolkit::CheckUiThread(this, "CPaintManagerUI::SendNotify");
  // The mouse position and tick count are stamped on every call, so an async notification is
  // stamped again when FlushDelayedWork delivers it.
  msg.ptMouse = m_ptLastMousePos;
  msg.dwTimestamp = win::GetTickCount();
  if (async) {
    m_aAsyncNotify.push_back(msg);
    PostDelayedWork();
    return;
  }
  // The sender sees the message first, then each notifier in the order they were added.
  if (msg.pSender) msg.pSender->OnNotify(&msg);
  // A notifier may register or remove notifiers; one removed meanwhile is
  // not called any more.
  std::vector<INotifyUI*> notifiers = m_aNotifiers;
  for (INotifyUI* notifier : notifiers)
    if (Contains(m_aNotifiers, notifier)) notifier->Notify(msg);
}

void CPaintManagerUI::PostDelayedWork() {
  // At most one task is pending at a time. Without a window nothing is posted, and queued work
  // waits.
  if (m_bDelayedWorkPosted || !m_hWndPaint) return;
  // The task holds only a weak copy of the flag, so if the manager is destroyed first the task
  // does nothing.
  std::weak_ptr<bool> alive = m_alive;
  m_bDelayedWorkPosted = win::PostTask(m_hWndPaint, [this, alive] {
    if (alive.lock()) FlushDelayedWork();
  });
}

void CPaintManagerUI::FlushDelayedWork() {
  // The flag is cleared first, so work queued by the deletes or notifications below posts a new
  // task. Both lists are swapped out before use, so entries added meanwhile wait for that task.
  // Deletes run before notifications.
  m_bDelayedWorkPosted = false;
  std::vector<CControlUI*> doomed;
  doomed.swap(m_aDelayedCleanup);
  for (CControlUI* control : doomed) delete control;
  std::vector<TNotifyUI> pending;
  pending.swap(m_aAsyncNotify);
  for (TNotifyUI& msg : pending) SendNotify(msg, false);
}
