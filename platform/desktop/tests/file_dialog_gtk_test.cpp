// GTK's own file chooser on the X display the tests run with (Xvfb in CI):
// shown modal to a toolkit window in the GTK host while the test's thread
// waits in the dialog's nested loop, accepted with the Return key through
// XTest, and the path it answers checked. A screenshot of the save dialog
// is kept under $BRELO_TEST_ARTIFACTS.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <string>

#include "platform/desktop/file_dialog.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "testing/test_env.h"

namespace {

using namespace desktop;

CControlUI* BuildOwner(CPaintManagerUI&) {
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);
  return root;
}

// The file chooser GTK made for the native dialog, once it is on the screen.
GtkWidget* ShownChooser() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* it = windows; it; it = it->next) {
    auto* widget = static_cast<GtkWidget*>(it->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && xinput::Viewable(widget)) found = widget;
  }
  g_list_free(windows);
  return found;
}

class FileDialogGtkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(xinput::OpenTestDisplay(), "");
    SetDialogOwnerLookup(toolkit_gtk::NativeWindowOf);
    ASSERT_TRUE(owner_.CreateSized(300, 200));
    owner_.ShowWindow(true, true);
    xinput::Settle();
    ASSERT_NE(toolkit_gtk::NativeWindowOf(owner_.GetHWND()), nullptr) << "the owner did not get the GTK host";
  }
  void TearDown() override {
    if (owner_.GetHWND()) owner_.Close(0);
    SetDialogOwnerLookup(nullptr);
    toolkit::SetWindowHostFactory(nullptr);
  }

  // Shows the dialog; once it is on the screen, check(chooser) runs and
  // Return is pressed. A dialog that never shows ends the wait by WM_QUIT.
  // ready: what GTK does after the first paint (loading the folder, then
  // selecting a file in it) has happened; the check waits for it.
  FileDialogResult ShowAndPressReturn(const FileDialogRequest& request, const std::function<void(GtkWidget*)>& check,
                                      const std::function<bool(GtkWidget*)>& ready = nullptr) {
    auto pressReturn = [] {
      xinput::Key(GDK_KEY_Return, true);
      xinput::Key(GDK_KEY_Return, false);
    };
    guint again = 0;
    FileDialogResult result = ShowAndAct(
        request,
        [&](GtkWidget* chooser) {
          check(chooser);
          pressReturn();
          // A loaded machine may hand the key to the owner before the chooser
          // holds the focus: pressed again while the chooser stays.
          again = xinput::RunEvery(1000, [&] {
            if (ShownChooser()) pressReturn();
            return false;
          });
        },
        ready);
    if (again) g_source_remove(again);
    return result;
  }

  FileDialogResult ShowAndAct(const FileDialogRequest& request, const std::function<void(GtkWidget*)>& act,
                              const std::function<bool(GtkWidget*)>& ready = nullptr) {
    return ShowAndAct([&] { return ShowFileDialog(request); }, act, ready);
  }

  // The same for any dialog that show() opens.
  FileDialogResult ShowAndAct(const std::function<FileDialogResult()>& show,
                              const std::function<void(GtkWidget*)>& act,
                              const std::function<bool(GtkWidget*)>& ready = nullptr) {
    bool pressed = false;
    int draws = 0;
    GtkWidget* hooked = nullptr;
    guint script = xinput::RunEvery(50, [&] {
      GtkWidget* chooser = ShownChooser();
      if (!chooser) return false;
      // Looked at once GTK has painted it (the chooser keeps its loop too
      // busy for a settle that waits for quiet).
      if (chooser != hooked) {
        hooked = chooser;
        g_signal_connect_after(chooser, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) -> gboolean {
          ++*static_cast<int*>(count);
          return FALSE;
        }), &draws);
        gtk_widget_queue_draw(chooser);
        return false;
      }
      if (draws == 0 || (ready && !ready(chooser))) return false;
      xinput::Sync();
      act(chooser);
      pressed = true;
      return true;
    });
    bool gaveUp = false;
    guint guard = g_timeout_add(20000, [](gpointer flag) -> gboolean {
      *static_cast<bool*>(flag) = true;
      win::PostQuitMessage(0);
      return G_SOURCE_REMOVE;
    }, &gaveUp);
    FileDialogResult result = show();
    if (!gaveUp) g_source_remove(guard);
    if (!pressed) g_source_remove(script);
    if (gaveUp) win::RunMessageLoop();  // takes the pending quit
    EXPECT_TRUE(pressed) << "the dialog never showed";
    return result;
  }

  toolkit::testing::TestWindow owner_{BuildOwner, "FileDialogOwner"};
};

TEST_F(FileDialogGtkTest, TheSaveDialogOffersTheDefaultNameAndAnswersThePathAccepted) {
  std::string folder = testenv::MakeTempDir();
  FileDialogRequest request;
  request.kind = FileDialogKind::kSave;
  request.owner = owner_.GetHWND();
  request.defaultName = "二班学生名单";
  request.defaultExtension = "xls";
  request.initialFolder = folder;
  request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  request.filters = ParseFilterString("Excel表格 (*.xls)|*.xls||");

  std::string failure;
  FileDialogResult result = ShowAndPressReturn(request, [&](GtkWidget* chooser) {
    if (gtk_window_get_transient_for(GTK_WINDOW(chooser)) != toolkit_gtk::NativeWindowOf(owner_.GetHWND()))
      failure += "not modal to the owner; ";
    if (!gtk_window_get_modal(GTK_WINDOW(chooser))) failure += "not modal; ";
    if (std::string(gtk_window_get_title(GTK_WINDOW(chooser))) != "另存为") failure += "title; ";
    gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
    if (!name || std::string(name) != "二班学生名单.xls") failure += "name offered: " + std::string(name ? name : "") + "; ";
    g_free(name);
    if (!gtk_file_chooser_get_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser))) failure += "no overwrite question; ";
    GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
    if (!filter || std::string(gtk_file_filter_get_name(filter)) != "Excel表格 (*.xls)") failure += "filter; ";
    GdkPixbuf* shot = xinput::Screenshot(xinput::WindowRect(gtk_widget_get_window(chooser)));
    if (!shot) {
      failure += "no screenshot; ";
    } else {
      if (!xinput::SavePng(shot, toolkit::testing::ArtifactPath("desktop_file_dialog_save.png")))
        failure += "screenshot not saved; ";
      g_object_unref(shot);
    }
  });
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.path, folder + "/二班学生名单.xls");
  EXPECT_EQ(result.defaultExtension, "xls");
  EXPECT_EQ(ShownChooser(), nullptr) << "the dialog is gone";
}

TEST_F(FileDialogGtkTest, TheOpenDialogSelectsTheDefaultFileWhateverTheCaseOfItsExtension) {
  std::string folder = testenv::MakeTempDir();
  testenv::WriteFile(folder + "/头像.PNG", "not really a picture");
  testenv::WriteFile(folder + "/other.txt", "");
  FileDialogRequest request;
  request.kind = FileDialogKind::kOpen;
  request.title = "更换头像";
  request.owner = owner_.GetHWND();
  request.defaultName = folder + "/头像.PNG";
  request.filters = {{"图像文件(*.bmp;*.jpg;*.jpeg;*.png)", "*.bmp;*.jpg;*.jpeg;*.png"}};

  std::string failure;
  FileDialogResult result = ShowAndPressReturn(request, [&](GtkWidget* chooser) {
    if (std::string(gtk_window_get_title(GTK_WINDOW(chooser))) != "更换头像") failure += "title; ";
    gchar* selected = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (!selected || std::string(selected) != folder + "/头像.PNG") failure += "selection; ";
    g_free(selected);
  }, [](GtkWidget* chooser) {
    // The chooser selects the file once its folder has loaded, which may
    // come well after the first paint on a busy machine.
    gchar* selected = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    const bool any = selected != nullptr;
    g_free(selected);
    return any;
  });
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.path, folder + "/头像.PNG");
}

// What the dialog reports as asked is the name GTK's own question named,
// not the name it answers: GTK may change the name after its check.
TEST_F(FileDialogGtkTest, ItReportsTheFileGtksReplaceQuestionAskedAbout) {
  struct Case {
    const char* typed;
    const char* changedAfterCheck;  // as GTK's late name completion does
    bool gtkAsks;
  };
  for (const Case& c : {Case{"scores.xls", nullptr, true}, Case{"scores", "scores.xls", false}}) {
    SCOPED_TRACE(c.typed);
    std::string folder = testenv::MakeTempDir();
    testenv::WriteFile(folder + "/scores.xls", "old");
    FileDialogRequest request;
    request.kind = FileDialogKind::kSave;
    request.owner = owner_.GetHWND();
    request.defaultExtension = "xls";
    request.initialFolder = folder;
    request.flags = OFN_OVERWRITEPROMPT;
    int questions = 0;
    guint answer = xinput::RunEvery(50, [&] {
      GList* windows = gtk_window_list_toplevels();
      for (GList* it = windows; it; it = it->next)
        if (GTK_IS_MESSAGE_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data))) {
          ++questions;
          gtk_dialog_response(GTK_DIALOG(it->data), GTK_RESPONSE_ACCEPT);
        }
      g_list_free(windows);
      return false;
    });
    FileDialogResult result = ShowAndPressReturn(request, [&](GtkWidget* chooser) {
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), c.typed);
      if (!c.changedAfterCheck) return;
      g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkDialog* dialog, gint, gpointer name) {
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), static_cast<const char*>(name));
      }), const_cast<char*>(c.changedAfterCheck));
    });
    g_source_remove(answer);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.path, folder + "/scores.xls");
    EXPECT_EQ(questions, c.gtkAsks ? 1 : 0);
    EXPECT_EQ(result.replaceAsked, c.gtkAsks ? folder + "/scores.xls" : "");
  }
}

TEST_F(FileDialogGtkTest, AQuitWhileTheDialogIsOpenCancelsItAndStaysForTheOuterLoops) {
  FileDialogRequest request;
  request.kind = FileDialogKind::kSave;
  request.owner = owner_.GetHWND();
  request.defaultName = "名单";
  request.defaultExtension = "xls";
  FileDialogResult result = ShowAndAct(request, [](GtkWidget*) { win::PostQuitMessage(7); });
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.path, "");
  EXPECT_EQ(ShownChooser(), nullptr) << "the dialog is gone";
  EXPECT_FALSE(win::PumpMessages()) << "the quit is still pending";
  EXPECT_EQ(win::RunMessageLoop(), 7);
}

// The installer's folder picker: a chooser of folders without an owner,
// opened in the initial folder; Return takes the folder shown.
TEST_F(FileDialogGtkTest, TheFolderPickerAnswersTheFolderAccepted) {
  std::string folder = testenv::MakeTempDir() + "/安装位置";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  FolderDialogRequest request;
  request.title = "选择安装路径";
  request.initialFolder = folder;

  std::string failure;
  auto pressReturn = [] {
    xinput::Key(GDK_KEY_Return, true);
    xinput::Key(GDK_KEY_Return, false);
  };
  FileDialogResult result = ShowAndAct(
      [&] { return ShowFolderDialog(request); },
      [&](GtkWidget* chooser) {
        if (std::string(gtk_window_get_title(GTK_WINDOW(chooser))) != "选择安装路径") failure += "title; ";
        if (gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)) != GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER)
          failure += "not a folder picker; ";
        if (gtk_window_get_transient_for(GTK_WINDOW(chooser)) != nullptr) failure += "has an owner; ";
        if (GdkPixbuf* shot = xinput::Screenshot(xinput::WindowRect(gtk_widget_get_window(chooser)))) {
          xinput::SavePng(shot, toolkit::testing::ArtifactPath("desktop_folder_dialog.png"));
          g_object_unref(shot);
        }
        pressReturn();
      },
      [&](GtkWidget* chooser) {
        gchar* shown = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
        const bool there = shown && std::string(shown) == folder;
        g_free(shown);
        return there;
      });
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.path, folder);
  EXPECT_EQ(ShownChooser(), nullptr) << "the dialog is gone";
}

}  // namespace
