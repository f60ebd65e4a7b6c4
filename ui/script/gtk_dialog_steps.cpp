#include "ui/script/gtk_dialog_steps.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace uiscript::detail {

namespace {

// Marks on a dialog's GObject: answered by a step (a box still shown while
// its loop unwinds must not take the next step's answer too), drawn since
// a step began to watch it.
constexpr char kAnsweredKey[] = "brelo-ui-answered";
constexpr char kWatchedKey[] = "brelo-ui-watched";
constexpr char kDrawnKey[] = "brelo-ui-drawn";

bool Marked(GtkWidget* widget, const char* key) { return g_object_get_data(G_OBJECT(widget), key) != nullptr; }
void Mark(GtkWidget* widget, const char* key) { g_object_set_data(G_OBJECT(widget), key, GINT_TO_POINTER(1)); }

// The first shown, unanswered top-level window of this process that passes.
template <typename Test>
GtkWidget* FindShownDialog(Test test) {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* item = windows; item && !found; item = item->next) {
    auto* widget = static_cast<GtkWidget*>(item->data);
    if (gtk_widget_get_visible(widget) && gtk_widget_get_mapped(widget) && !Marked(widget, kAnsweredKey) &&
        test(widget))
      found = widget;
  }
  g_list_free(windows);
  return found;
}

// The file chooser dialog GTK shows for the desktop layer's open, save and
// folder dialogs (without a portal the native chooser is this in-process
// dialog).
GtkFileChooser* FindFileChooserDialog() {
  GtkWidget* dialog = FindShownDialog([](GtkWidget* widget) { return GTK_IS_FILE_CHOOSER_DIALOG(widget); });
  return dialog ? GTK_FILE_CHOOSER(dialog) : nullptr;
}

bool ChooserSelects(GtkFileChooser* chooser, const std::string& path) {
  gchar* selected = gtk_file_chooser_get_filename(chooser);
  const bool same = selected && path == selected;
  g_free(selected);
  return same;
}

std::string TextProperty(GtkWidget* widget, const char* name) {
  gchar* value = nullptr;
  g_object_get(widget, name, &value, nullptr);
  std::string text = value ? value : "";
  g_free(value);
  return text;
}

bool BoxShowsText(GtkWidget* box, const std::string& text) {
  return text.empty() || TextProperty(box, "text").find(text) != std::string::npos ||
         TextProperty(box, "secondary-text").find(text) != std::string::npos;
}

// A label as shown: mnemonic underscores taken out ("_Yes" shows "Yes").
std::string ShownLabel(const char* label) {
  std::string shown;
  for (const char* c = label; *c; ++c) {
    if (*c == '_' && c[1] != '\0') ++c;
    shown += *c;
  }
  return shown;
}

void CollectButtonWithLabel(GtkWidget* widget, gpointer data) {
  auto* search = static_cast<std::pair<const std::string*, GtkWidget*>*>(data);
  if (search->second) return;
  if (GTK_IS_BUTTON(widget) && gtk_widget_get_visible(widget)) {
    const char* label = gtk_button_get_label(GTK_BUTTON(widget));
    if (label && ShownLabel(label) == *search->first) {
      search->second = widget;
      return;
    }
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), CollectButtonWithLabel, data);
}

// GTK's own numbers for the named buttons, for boxes made with GTK's sets.
int GtkResponseOfButtonWord(const std::string& word) {
  if (word == "yes") return GTK_RESPONSE_YES;
  if (word == "no") return GTK_RESPONSE_NO;
  if (word == "ok") return GTK_RESPONSE_OK;
  if (word == "cancel") return GTK_RESPONSE_CANCEL;
  return 0;
}

GtkWidget* ButtonOf(GtkWidget* box, const std::string& word) {
  for (int response : {ResponseOfButtonWord(word), GtkResponseOfButtonWord(word)}) {
    if (response == 0) continue;
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response)) return button;
  }
  std::pair<const std::string*, GtkWidget*> search{&word, nullptr};
  CollectButtonWithLabel(box, &search);
  return search.second;
}

// GTK's question before a save dialog replaces a file: a message box over
// the chooser, its replace button answering accept.
GtkWidget* FindReplaceQuestion(GtkWidget* chooser) {
  return FindShownDialog([chooser](GtkWidget* widget) {
    return GTK_IS_MESSAGE_DIALOG(widget) && gtk_window_get_transient_for(GTK_WINDOW(widget)) == GTK_WINDOW(chooser) &&
           gtk_dialog_get_widget_for_response(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT);
  });
}

// Says yes, and tells the script's reader what was asked.
void AnswerReplaceQuestion(GtkWidget* question) {
  Print("replace-question " + TextProperty(question, "text"));
  Mark(question, kAnsweredKey);
  gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT)));
}

gboolean NoteDrawn(GtkWidget* widget, cairo_t*, gpointer) {
  Mark(widget, kDrawnKey);
  return FALSE;
}

}  // namespace

int ResponseOfButtonWord(const std::string& word) {
  static constexpr std::pair<const char*, int> kNames[] = {
      {"ok", 1}, {"cancel", 2}, {"abort", 3}, {"retry", 4}, {"ignore", 5}, {"yes", 6}, {"no", 7}};
  for (const auto& [name, response] : kNames) {
    if (word == name) return response;
  }
  return 0;
}

// An open dialog selects a file only once its folder has loaded, and
// refuses to answer before; the step asks once and waits for the selection.
// A save dialog takes a new folder a moment later too, and an answer before
// that is dropped: the step accepts once the dialog names the path. Once
// accepted, the step waits until the chooser has closed: a save dialog
// first asks before it replaces a file, and the step says yes, as the
// teacher who chose that name would; a chooser that stays for any other
// reason fails the step by its time.
StepResult ChooseInFileDialog(const std::string& path, bool foldersOnly) {
  static GtkFileChooser* asked = nullptr;
  static bool closing = false;
  static GtkWidget* accepted = nullptr;  // weak: null once GTK destroys it
  if (closing) {
    if (accepted && gtk_widget_get_visible(accepted)) {
      if (GtkWidget* question = FindReplaceQuestion(accepted)) AnswerReplaceQuestion(question);
      return StepResult::kWait;
    }
    if (accepted) g_object_remove_weak_pointer(G_OBJECT(accepted), reinterpret_cast<gpointer*>(&accepted));
    accepted = nullptr;
    closing = false;
    return StepResult::kDone;
  }
  GtkFileChooser* chooser = FindFileChooserDialog();
  if (!chooser) return StepResult::kWait;
  const GtkFileChooserAction action = gtk_file_chooser_get_action(chooser);
  const bool folders = action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER || action == GTK_FILE_CHOOSER_ACTION_CREATE_FOLDER;
  if (foldersOnly && !folders) {
    std::fprintf(stderr, "brelo-ui: the dialog shown chooses files, not folders\n");
    return StepResult::kFailed;
  }
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    if (!ChooserSelects(chooser, path)) {
      // GTK completes the name in a focused entry to a file of the folder
      // once the folder has loaded ("成绩" to "成绩.xls"), even after the
      // name has been checked: the focus goes to the accept button first, as
      // a teacher's click moves it, and the name is set again until it holds.
      if (GtkWidget* accept = gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT))
        gtk_widget_grab_focus(accept);
      gchar* folder = g_path_get_dirname(path.c_str());
      gchar* name = g_path_get_basename(path.c_str());
      gchar* shown = gtk_file_chooser_get_current_folder(chooser);
      if (!shown || std::strcmp(shown, folder) != 0) gtk_file_chooser_set_current_folder(chooser, folder);
      gtk_file_chooser_set_current_name(chooser, name);
      g_free(shown);
      g_free(folder);
      g_free(name);
      return StepResult::kWait;
    }
  } else if (!ChooserSelects(chooser, path)) {
    // A folder dialog answers with the folder it shows when no row is
    // selected: the step opens the folder itself.
    const bool set = asked == chooser || (folders ? gtk_file_chooser_set_current_folder(chooser, path.c_str())
                                                  : gtk_file_chooser_set_filename(chooser, path.c_str()));
    if (!set) {
      std::fprintf(stderr, "brelo-ui: the dialog cannot show %s\n", path.c_str());
      return StepResult::kFailed;
    }
    asked = chooser;
    return StepResult::kWait;
  }
  asked = nullptr;
  // As the accept button does: GTK checks the name (and asks before
  // replacing) before the dialog answers.
  accepted = GTK_WIDGET(chooser);
  g_object_add_weak_pointer(G_OBJECT(accepted), reinterpret_cast<gpointer*>(&accepted));
  closing = true;
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  return StepResult::kWait;
}

StepResult AnswerMessageBox(const Step& step, const std::function<void()>& commit) {
  const std::string& word = step.words[0];
  const std::string text = step.words.size() > 1 ? step.words[1] : "";
  GtkWidget* box =
      FindShownDialog([&](GtkWidget* widget) { return GTK_IS_MESSAGE_DIALOG(widget) && BoxShowsText(widget, text); });
  if (!box) return StepResult::kWait;
  GtkWidget* button = ButtonOf(box, word);
  if (!button) {
    std::fprintf(stderr, "brelo-ui: the message box \"%s\" has no button \"%s\"\n", TextProperty(box, "text").c_str(),
                 word.c_str());
    return StepResult::kFailed;
  }
  Mark(box, kAnsweredKey);
  // The answer may open the next box from within this tick.
  commit();
  gtk_button_clicked(GTK_BUTTON(button));
  return StepResult::kDone;
}

StepResult SaveDialogPicture(const std::string& path) {
  GtkWidget* dialog = FindShownDialog([](GtkWidget* widget) { return GTK_IS_DIALOG(widget); });
  if (!dialog) return StepResult::kWait;
  // What the screen shows is the dialog only once it has drawn after the
  // step began to watch it.
  if (!Marked(dialog, kWatchedKey)) {
    Mark(dialog, kWatchedKey);
    g_signal_connect_after(dialog, "draw", G_CALLBACK(NoteDrawn), nullptr);
    gtk_widget_queue_draw(dialog);
    return StepResult::kWait;
  }
  if (!Marked(dialog, kDrawnKey)) return StepResult::kWait;
  GdkWindow* window = gtk_widget_get_window(dialog);
  gdk_display_sync(gdk_window_get_display(window));
  int x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, gdk_window_get_width(window),
                                               gdk_window_get_height(window));
  if (!shot) return StepResult::kFailed;
  const std::string temporary = path + ".part";
  const bool saved = gdk_pixbuf_save(shot, temporary.c_str(), "png", nullptr, nullptr) &&
                     std::rename(temporary.c_str(), path.c_str()) == 0;
  g_object_unref(shot);
  if (!saved) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "brelo-ui: cannot write %s\n", path.c_str());
    return StepResult::kFailed;
  }
  return StepResult::kDone;
}

}  // namespace uiscript::detail
