// The standard message box on GtkMessageDialog, run in a nested loop of the
// calling thread like the file dialogs, and the script that answers in tests.
#include "platform/desktop/message_box.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <deque>
#include <mutex>

#include "platform/desktop/file_dialog.h"
#include "platform/win/message.h"

namespace desktop {

// ---- the script -------------------------------------------------------------

struct MessageBoxScriptState {
  mutable std::mutex mutex;
  std::deque<int> answers;
  std::vector<MessageBoxRequest> requests;
};

namespace {

std::mutex g_boxScriptMutex;
std::shared_ptr<MessageBoxScriptState> g_boxScript;  // guarded by g_boxScriptMutex

std::shared_ptr<MessageBoxScriptState> CurrentBoxScript() {
  std::lock_guard lock(g_boxScriptMutex);
  return g_boxScript;
}

// What closing the box without a button means: the negative answer.
int RefusalOf(UINT type) { return type == MB_YESNO ? IDNO : IDCANCEL; }

}  // namespace

MessageBoxScript::MessageBoxScript(std::vector<int> answers) : state_(std::make_shared<MessageBoxScriptState>()) {
  state_->answers.assign(answers.begin(), answers.end());
  std::lock_guard lock(g_boxScriptMutex);
  g_boxScript = state_;
}

MessageBoxScript::~MessageBoxScript() {
  std::lock_guard lock(g_boxScriptMutex);
  if (g_boxScript == state_) g_boxScript.reset();
}

void MessageBoxScript::Add(int answer) {
  std::lock_guard lock(state_->mutex);
  state_->answers.push_back(answer);
}

std::vector<MessageBoxRequest> MessageBoxScript::Requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::size_t MessageBoxScript::AnswersLeft() const {
  std::lock_guard lock(state_->mutex);
  return state_->answers.size();
}

// ---- the GTK box ------------------------------------------------------------

namespace {

struct BoxWaiting {
  win::ModalLoop loop;
  gint response = GTK_RESPONSE_NONE;
  bool answered = false;
  bool destroyed = false;
};

void OnBoxDestroy(GtkWidget*, gpointer data) {
  auto* waiting = static_cast<BoxWaiting*>(data);
  waiting->destroyed = true;
  if (!waiting->answered) waiting->loop.End(GTK_RESPONSE_NONE);
}

void OnBoxResponse(GtkDialog*, gint response, gpointer data) {
  auto* waiting = static_cast<BoxWaiting*>(data);
  waiting->response = response;
  waiting->answered = true;
  waiting->loop.End(response);
}

int RunGtkBox(const MessageBoxRequest& request) {
  const bool yesNo = request.type == MB_YESNO;
  const int refusal = RefusalOf(request.type);
  GtkWindow* parent = DialogOwnerWindow(request.owner);
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", request.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  // The answers are the response ids; the first button is the default, as
  // the system the callers were written for has it.
  const int accept = yesNo ? IDYES : IDRETRY;
  gtk_dialog_add_button(GTK_DIALOG(dialog), yesNo ? "是" : "重试", accept);
  gtk_dialog_add_button(GTK_DIALOG(dialog), yesNo ? "否" : "取消", refusal);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), accept);

  BoxWaiting waiting;
  // Held so that an owner destroyed meanwhile (taking the box with it)
  // leaves an object to disconnect from.
  g_object_ref(dialog);
  gulong handler = g_signal_connect(dialog, "response", G_CALLBACK(OnBoxResponse), &waiting);
  gulong gone = g_signal_connect(dialog, "destroy", G_CALLBACK(OnBoxDestroy), &waiting);
  gtk_widget_show_all(dialog);
  // Ends with the answer, or with a WM_QUIT that the outer loops must see.
  if (!waiting.answered && !waiting.destroyed) waiting.loop.Run();
  g_signal_handler_disconnect(dialog, handler);
  g_signal_handler_disconnect(dialog, gone);
  if (!waiting.destroyed) gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  if (!waiting.answered) return refusal;
  // Escape and the window's close button give the refusal too.
  return waiting.response == accept ? accept : refusal;
}

}  // namespace

int ShowStandardMessageBox(const MessageBoxRequest& request) {
  if (auto script = CurrentBoxScript()) {
    std::lock_guard lock(script->mutex);
    script->requests.push_back(request);
    if (script->answers.empty()) return RefusalOf(request.type);
    int answer = script->answers.front();
    script->answers.pop_front();
    return answer;
  }
  // GTK lives on the main thread, opened there by the GTK host.
  if (gettid() != getpid() || !gdk_display_get_default()) return RefusalOf(request.type);
  return RunGtkBox(request);
}

}  // namespace desktop
