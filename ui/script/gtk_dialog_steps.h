// The script's steps on GTK's own dialogs (message boxes, file and folder
// choosers), which are no toolkit windows: found among GTK's top-level
// windows of this process.
#pragma once

#include <functional>
#include <string>

#include "ui/script/ui_script.h"

namespace uiscript::detail {

// "filechooser" (any chooser) and "folderchooser" (foldersOnly); says yes
// to GTK's question before a save replaces a file.
StepResult ChooseInFileDialog(const std::string& path, bool foldersOnly);

// "msgbox <button> [text...]".
StepResult AnswerMessageBox(const Step& step, const std::function<void()>& commit);

// "shotdialog <png path>".
StepResult SaveDialogPicture(const std::string& path);

// The response a button word stands for, for dialogs that number their
// buttons as the system the callers were written for does; 0 for a word
// that is no such name (a label, then).
int ResponseOfButtonWord(const std::string& word);

}  // namespace uiscript::detail
