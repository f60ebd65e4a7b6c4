// Open and save dialogs and the folder picker on GtkFileChooserNative, run
// in a nested loop of the calling thread; the filter text of the class
// library, case-blind patterns, and the scripts that answer in tests.
#include "platform/desktop/file_dialog.h"

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <optional>

#include "platform/win/message.h"

namespace desktop {

// ---- filters ----------------------------------------------------------------

namespace {

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::vector<FileFilter> ParseFilterString(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<FileFilter> filters;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    // The class library turns '|' into the NUL of a double-NUL-ended list,
    // so the first empty name is where the list stops.
    if (parts[i].empty()) break;
    std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
    if (SplitPatterns(patterns).empty()) continue;
    filters.push_back({parts[i], patterns});
  }
  return filters;
}

std::vector<std::string> SplitPatterns(const std::string& patterns) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t semicolon = patterns.find(';', start);
    std::string one =
        Trim(patterns.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
    if (!one.empty()) out.push_back(one);
    if (semicolon == std::string::npos) break;
    start = semicolon + 1;
  }
  return out;
}

std::string CaseBlindPattern(const std::string& pattern) {
  if (pattern == "*.*") return "*";
  std::string out;
  bool inBracket = false;
  for (char c : pattern) {
    if (inBracket) {
      out += c;
      if (c == ']') inBracket = false;
    } else if (c == '[') {
      out += c;
      inBracket = true;
    } else if (IsAsciiLetter(c)) {
      char lower = AsciiLower(c);
      out += '[';
      out += lower;
      out += static_cast<char>(lower - 'a' + 'A');
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  if (extension.empty()) return path;
  std::string suffix = "." + extension;
  if (path.size() >= suffix.size()) {
    bool same = true;
    for (std::size_t i = 0; i < suffix.size() && same; ++i)
      same = AsciiLower(path[path.size() - suffix.size() + i]) == AsciiLower(suffix[i]);
    if (same) return path;
  }
  return path + suffix;
}

GtkFileFilter* NewGtkFileFilter(const FileFilter& filter) {
  GtkFileFilter* native = gtk_file_filter_new();
  gtk_file_filter_set_name(native, filter.name.c_str());
  for (const std::string& pattern : SplitPatterns(filter.patterns))
    gtk_file_filter_add_pattern(native, CaseBlindPattern(pattern).c_str());
  return native;
}

// ---- the owner -------------------------------------------------------------

namespace {

std::atomic<DialogOwnerLookup> g_ownerLookup{nullptr};

}  // namespace

void SetDialogOwnerLookup(DialogOwnerLookup lookup) { g_ownerLookup.store(lookup); }

GtkWindow* DialogOwnerWindow(HWND owner) {
  DialogOwnerLookup lookup = g_ownerLookup.load();
  return lookup && owner ? lookup(owner) : nullptr;
}

// ---- the GTK dialog ---------------------------------------------------------

namespace {

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Where the dialog starts: the folder, and the file to select (open) or
// the name to offer (save).
void PlaceStart(GtkFileChooser* chooser, const FileDialogRequest& request) {
  std::string folder = FolderOf(request.defaultName);
  std::string name = NameOf(request.defaultName);
  if (folder.empty() || request.defaultName[0] != '/') {
    folder = request.initialFolder.empty() ? folder : request.initialFolder + (folder.empty() ? "" : "/" + folder);
  }
  if (request.kind == FileDialogKind::kSave) {
    if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    // Offered with the extension the caller will add, so the overwrite
    // question is asked about the file that will be written.
    if (!name.empty()) gtk_file_chooser_set_current_name(chooser, WithDefaultExtension(name, request.defaultExtension).c_str());
    return;
  }
  std::string file = folder.empty() ? name : folder + "/" + name;
  if (!name.empty() && IsRegularFile(file))
    gtk_file_chooser_set_filename(chooser, file.c_str());
  else if (!folder.empty())
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
}

struct Waiting {
  win::ModalLoop loop;
  gint response = GTK_RESPONSE_NONE;
  bool answered = false;
};

void OnResponse(GtkNativeDialog*, gint response, gpointer data) {
  auto* waiting = static_cast<Waiting*>(data);
  waiting->response = response;
  waiting->answered = true;
  waiting->loop.End(response);
}

// Shows the chooser, waits for its answer and destroys it: the accepted
// path, or nothing (cancelled, or a name that is not UTF-8 and so cannot be
// passed on unchanged).
std::optional<std::string> RunChooser(GtkFileChooserNative* native) {
  Waiting waiting;
  gulong handler = g_signal_connect(native, "response", G_CALLBACK(OnResponse), &waiting);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  // Ends with the answer, or with a WM_QUIT that the outer loops must see.
  if (!waiting.answered) waiting.loop.Run();
  g_signal_handler_disconnect(native, handler);
  if (!waiting.answered) gtk_native_dialog_hide(GTK_NATIVE_DIALOG(native));

  std::optional<std::string> path;
  if (waiting.answered && waiting.response == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))) {
      if (gchar* utf8 = g_filename_to_utf8(chosen, -1, nullptr, nullptr, nullptr)) {
        path = utf8;
        g_free(utf8);
      }
      g_free(chosen);
    }
  }
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
  g_object_unref(native);
  return path;
}

// GTK's own replace question is about to be asked: the name it asks about.
GtkFileChooserConfirmation OnConfirmOverwrite(GtkFileChooser* chooser, gpointer data) {
  auto* asked = static_cast<std::string*>(data);
  asked->clear();
  if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
    if (gchar* utf8 = g_filename_to_utf8(name, -1, nullptr, nullptr, nullptr)) {
      *asked = utf8;
      g_free(utf8);
    }
    g_free(name);
  }
  return GTK_FILE_CHOOSER_CONFIRMATION_CONFIRM;
}

// GtkFileChooserNative makes a GtkFileChooserDialog of its own when no
// portal serves it, and does not pass that dialog's "confirm-overwrite"
// on: the chooser dialog among the toplevels that was not there before.
GtkWidget* NewChooserDialog(GList* before) {
  GtkWidget* found = nullptr;
  GList* now = gtk_window_list_toplevels();
  for (GList* it = now; it && !found; it = it->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(it->data) && !g_list_find(before, it->data)) found = GTK_WIDGET(it->data);
  g_list_free(now);
  return found;
}

FileDialogResult RunGtkDialog(const FileDialogRequest& request) {
  FileDialogResult result;
  result.defaultExtension = request.defaultExtension;
  bool save = request.kind == FileDialogKind::kSave;
  std::string title = request.title.empty() ? (save ? "另存为" : "打开") : request.title;
  GtkWindow* parent = DialogOwnerWindow(request.owner);

  GList* before = gtk_window_list_toplevels();
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.c_str(), parent, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                  save ? "保存(_S)" : "打开(_O)", "取消(_C)");
  GtkWidget* shown = NewChooserDialog(before);
  g_list_free(before);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, (request.flags & OFN_OVERWRITEPROMPT) != 0);
  for (std::size_t i = 0; i < request.filters.size(); ++i) {
    GtkFileFilter* filter = NewGtkFileFilter(request.filters[i]);
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    if (i == 0) gtk_file_chooser_set_filter(chooser, filter);
  }
  PlaceStart(chooser, request);

  std::string asked;
  if (shown) g_signal_connect(shown, "confirm-overwrite", G_CALLBACK(OnConfirmOverwrite), &asked);
  if (std::optional<std::string> chosen = RunChooser(native)) {
    result.ok = true;
    result.path = *chosen;
    result.replaceAsked = asked;
  }
  return result;
}

FileDialogResult RunGtkFolderDialog(const FolderDialogRequest& request) {
  std::string title = request.title.empty() ? "选择文件夹" : request.title;
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), DialogOwnerWindow(request.owner), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "选择(_S)", "取消(_C)");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  if (!request.initialFolder.empty()) gtk_file_chooser_set_current_folder(chooser, request.initialFolder.c_str());
  FileDialogResult result;
  if (std::optional<std::string> chosen = RunChooser(native)) {
    result.ok = true;
    result.path = *chosen;
  }
  return result;
}

}  // namespace

namespace {

// GTK lives on the main thread, opened there by the GTK host.
bool CanShowGtkDialog() { return gettid() == getpid() && gdk_display_get_default(); }

FileDialogResult FromScript(const FileDialogAnswer& answer, const std::string& defaultExtension) {
  const std::string path = answer.ok ? answer.path : std::string();
  return {answer.ok, path, defaultExtension, path};
}

}  // namespace

FileDialogResult ShowFileDialog(const FileDialogRequest& request) {
  if (FileDialogAnswer answer; FileDialogScript::Take(request, &answer))
    return FromScript(answer, request.defaultExtension);
  if (!CanShowGtkDialog()) return {false, {}, request.defaultExtension, {}};
  return RunGtkDialog(request);
}

FileDialogResult ShowFolderDialog(const FolderDialogRequest& request) {
  if (FileDialogAnswer answer; FolderDialogScript::Take(request, &answer)) return FromScript(answer, {});
  if (!CanShowGtkDialog()) return {};
  return RunGtkFolderDialog(request);
}

}  // namespace desktop
