// A program for the UI script's tests: it starts the script named by
// BRELO_UI_SCRIPT with one step of its own ("note <text>" prints
// "brelo-ui: note <text>"), then shows what its first word asks for and
// prints how it was answered:
//   yesno <text>       a Yes/No message box: "answer <id>"
//   retryloop          Retry/Cancel boxes "第<n>次" until one is not
//                      retried: "boxes <n> answer <id>"
//   folder <folder>    GTK's folder dialog opened on the folder:
//                      "chosen <path>" or "cancelled"
//   open <folder>      GTK's open dialog, the same
//   xls <name>         the teacher's .xls export through GTK's save dialog
//                      offering <name>: "toast <text>" when written or
//                      failed, "abandoned" otherwise
// Before the dialog it prints "variable set" or "variable unset".
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/message_box.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "ui/auto_msg_box.h"
#include "ui/script/ui_script.h"
#include "ui/xls_export.h"

namespace {

int RunChooser(GtkFileChooserAction action, const char* folder) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new("选择", nullptr, action, "取消", GTK_RESPONSE_CANCEL, "选择",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder);
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    std::printf("chosen %s\n", chosen ? chosen : "");
    g_free(chosen);
  } else {
    std::printf("cancelled\n");
  }
  gtk_widget_destroy(dialog);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !toolkit_gtk::InstallGtkHost({.probeGl = false})) return 2;
  uiscript::Verbs verbs;
  verbs.Add({"note", 1, 1, true, -1, [](const uiscript::Step& step, long, const std::function<void()>&) {
               uiscript::Print("note " + step.words[0]);
               return uiscript::StepResult::kDone;
             }});
  uiscript::StartFromEnvironment(verbs);
  std::printf("variable %s\n", std::getenv(uiscript::kScriptVariable) ? "set" : "unset");
  const std::string mode = argv[1];
  if (mode == "yesno" && argc > 2) {
    desktop::MessageBoxRequest request;
    request.text = argv[2];
    request.title = "问题";
    request.type = desktop::MB_YESNO;
    std::printf("answer %d\n", desktop::ShowStandardMessageBox(request));
    return 0;
  }
  if (mode == "retryloop") {
    int boxes = 0;
    int answer = 0;
    do {
      desktop::MessageBoxRequest request;
      request.text = "第" + std::to_string(++boxes) + "次";
      answer = desktop::ShowStandardMessageBox(request);
    } while (answer == desktop::IDRETRY && boxes < 10);
    std::printf("boxes %d answer %d\n", boxes, answer);
    return 0;
  }
  if (mode == "xls" && argc > 2) {
    bool told = false;
    ScopedAutoMessageHook toast([&told](HWND, const std::string& text, UINT) {
      std::printf("toast %s\n", text.c_str());
      told = true;
    });
    XlsBlockTable table;
    table.sheetName = "成绩";
    table.title = "成绩表";
    table.headers = {"序号", "学生姓名"};
    table.rows.push_back({1, std::string("李明")});
    ExportXlsBlockTable(nullptr, argv[2], table);
    if (!told) std::printf("abandoned\n");
    return 0;
  }
  if (mode == "folder" && argc > 2) return RunChooser(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, argv[2]);
  if (mode == "open" && argc > 2) return RunChooser(GTK_FILE_CHOOSER_ACTION_OPEN, argv[2]);
  return 2;
}
