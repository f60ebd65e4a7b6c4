// Open and save dialogs for choosing one file, and the folder picker,
// answered synchronously: the dialog is GTK's native file chooser, shown modal to the caller's window
// while the calling (UI) thread runs a nested loop, so painting, timers and
// messages go on and the caller gets the path when the dialog closes.
//
// What the callers pass keeps the shape of the class library's dialog:
// filters as "name|patterns|name|patterns||" (ParseFilterString) or as
// (name, "*.a;*.b") pairs, a default file name, a default extension and the
// overwrite-prompt flag. Patterns match case-blind, as on the system the
// program was written for ("A.XLS" shows beside "a.xls").
//
// No real dialog is shown when GTK is not open (the offscreen host), off
// the thread GTK runs on, or while a FileDialogScript (FolderDialogScript)
// is installed: the script answers instead and keeps what each dialog was
// asked, so callers' tests check the title, the filters and the default
// name they passed. Not here: multiple selection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/answer_script.h"
#include "platform/win/types.h"

struct _GtkFileFilter;
struct _GtkWindow;

namespace desktop {

// The flags callers pass; the others of the class library change nothing here.
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;  // ask before replacing a file
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;     // no read-only box (there never is one)

enum class FileDialogKind { kOpen, kSave };

// One entry of the file type list: a shown name and its patterns separated
// by ';' ("*.bmp;*.jpg").
struct FileFilter {
  std::string name;
  std::string patterns;
  bool operator==(const FileFilter&) const = default;
};

// What a dialog is asked to show.
struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::kOpen;
  std::string title;                // empty: "打开" or "另存为"
  HWND owner = nullptr;             // none: the dialog belongs to no window
  std::vector<FileFilter> filters;  // the first one is chosen at the start
  std::string defaultName;          // a file name, or a path whose folder is shown
  std::string defaultExtension;     // without the dot ("xls"); empty for none
  std::string initialFolder;        // empty: GTK's choice (or defaultName's folder)
  DWORD flags = 0;
};

struct FileDialogResult {
  bool ok = false;   // false: cancelled, or no dialog could be shown
  std::string path;  // UTF-8, absolute, exactly as chosen
  // The request's default extension, for the caller's own rule of when to
  // add it (see WithDefaultExtension); the path never gets it here.
  std::string defaultExtension;
  // The existing file that the dialog's own question asked about before the
  // answer (a scripted answer counts as asked about its path); empty when
  // none was asked. GTK may complete a name after checking it, so a caller
  // about to replace another file, or this one changed, still has to ask.
  std::string replaceAsked;
};

// Shows the dialog and waits for it. On the thread GTK runs on, with GTK
// open; elsewhere (and when a WM_QUIT ends the wait) it answers cancel.
FileDialogResult ShowFileDialog(const FileDialogRequest& request);

// "name|patterns|name|patterns||" into its entries. The list ends at the
// first empty name ("||"), or at the end of the text when the closing "||"
// is missing; an entry without patterns is left out.
std::vector<FileFilter> ParseFilterString(const std::string& filter);

// "*.bmp; *.jpg;;*.png" into {"*.bmp", "*.jpg", "*.png"}: blanks around each
// pattern and empty ones dropped.
std::vector<std::string> SplitPatterns(const std::string& patterns);

// The glob that GTK (whose patterns match case by case) should use for a
// pattern to match case-blind: every letter outside brackets becomes a
// bracket of both cases ("*.xls" -> "*.[xX][lL][sS]"); "*.*" means every
// file, as it does in the callers' filters, and becomes "*".
std::string CaseBlindPattern(const std::string& pattern);

// The callers' rule for a saved name: when the path does not end with
// "." + extension (case ignored), the extension is appended.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

// A new GTK filter for the entry (the caller owns the floating reference).
_GtkFileFilter* NewGtkFileFilter(const FileFilter& filter);

// How a toolkit window's handle becomes the GTK window a dialog is modal
// to. The program registers it once the GTK host is installed; without it,
// or when it answers null, the dialog has no parent.
using DialogOwnerLookup = _GtkWindow* (*)(HWND);
void SetDialogOwnerLookup(DialogOwnerLookup lookup);
// The GTK window a dialog of owner is modal to (the message box asks too);
// null without a lookup or an owner.
_GtkWindow* DialogOwnerWindow(HWND owner);

// ---- the test seam ----------------------------------------------------------

// One answer of a script: a chosen path, or cancel.
struct FileDialogAnswer {
  bool ok = false;
  std::string path;
  static FileDialogAnswer Choose(std::string path) { return {true, std::move(path)}; }
  static FileDialogAnswer Cancel() { return {false, {}}; }
};

// While one lives, file dialogs answer from it (answer_script.h).
using FileDialogScript = AnswerScript<FileDialogRequest, FileDialogAnswer>;

// ---- the folder picker ------------------------------------------------------

struct FolderDialogRequest {
  std::string title;           // empty: "选择文件夹"
  HWND owner = nullptr;        // none: the dialog belongs to no window
  std::string initialFolder;   // empty: GTK's choice
};

// Shows a chooser of local folders and waits for it, as ShowFileDialog
// does; ok with the chosen folder's absolute path (UTF-8), else cancelled.
FileDialogResult ShowFolderDialog(const FolderDialogRequest& request);

// While one lives, folder pickers answer from it (a chosen path or cancel).
using FolderDialogScript = AnswerScript<FolderDialogRequest, FileDialogAnswer>;

}  // namespace desktop
