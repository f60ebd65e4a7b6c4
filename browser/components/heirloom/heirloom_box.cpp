/*
 * Shows on the browser side the box a web process asks for. HandleBrowserMessage checks the
 * message's shape, hands the text to the installed shower or else to a modal GTK dialog, and may
 * then end the message loop. The shower is read under the same mutex that replaces it, and copied
 * out so the lock is not held while the box is up.
 */
#include "browser/components/heirloom/heirloom_box.h"

#include <gtk/gtk.h>

#include <mutex>
#include <utility>

#include "platform/win/message.h"

namespace heirloom {
namespace {

std::mutex g_showerLock;
std::function<void(const std::string&)> g_shower;

void ShowModalBox(const std::string& text) {
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s",
                                          text.c_str());
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

}  // namespace

void SetMessageBoxShower(std::function<void(const std::string& text)> shower) {
  std::lock_guard hold(g_showerLock);
  g_shower = std::move(shower);
}

bool HandleBrowserMessage(const web::ProcessMessage& message) {
  MessageBoxRequest request;
  if (!ReadMessageBoxMessage(message, request)) return false;
  std::function<void(const std::string&)> shower;
  {
    std::lock_guard hold(g_showerLock);
    shower = g_shower;
  }
  if (shower) {
    shower(request.text);
  } else {
    ShowModalBox(request.text);
  }
  // The quit is posted only after the shower or dialog has returned.
  if (request.quitAfter) win::PostQuitMessage(0);
  return true;
}

}  // namespace heirloom
