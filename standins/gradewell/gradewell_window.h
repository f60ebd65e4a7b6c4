// Gradewell's one window: students on the left, the chosen student's items
// beside them, and the chosen item with its reference answer, the
// student's answers and recordings, and the score and assess inputs.
// Every change goes to the teacher program at once through `send`; its
// 0x2B2D answer shows as the student's total. The window is the class
// "pelioVestraBrowser<project>" titled "批改作业", which the teacher
// program looks for. Script commands act on the same controls as clicks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "standins/gradewell/gradewell_script.h"
#include "standins/gradewell/gradewell_session.h"

namespace desktop {
class AudioPlayer;
}

namespace gradewell {

inline constexpr UINT kScoreReplyMessage = 0x2B2D;

struct WindowOptions {
  std::string projectName;
  // Delivers a copy-data text to the teacher program; false when its
  // window is not there.
  std::function<bool(const Outgoing&)> send;
  // One line of the event log.
  std::function<void(const std::string&)> log;
  // Keeps a screenshot of the shown window; answers false while it cannot
  // be taken yet (the window not on the screen), with why in the text.
  std::function<bool(CWindowWnd&, const std::string& path, std::string& why)> screenshot;
};

class GradewellWindow : public WindowImplBase {
 public:
  GradewellWindow(MarkingSession session, std::string loadError, WindowOptions options);
  ~GradewellWindow() override;

  std::string GetWindowClassName() const override { return "pelioVestraBrowser" + options_.projectName; }
  // Creates, centres and shows the window.
  bool Open();
  // Runs the commands one after the other from the message loop.
  void RunScript(std::vector<ScriptCommand> commands);

  // What a teacher does, by code: the same paths as the clicks.
  bool ChooseStudent(std::int64_t userId, std::string& error);
  bool ChooseItem(const std::string& versionId, std::string& error);
  bool SaveScore(const std::string& text, std::string& error);
  bool ChooseAssess(int assess, std::string& error);
  bool PressFinish(std::string& error);
  // Starts the n-th recording (from 1) of the chosen item.
  bool Play(int n, std::string& error);
  std::string StateLine();

  const MarkingSession& Session() const { return session_; }

 protected:
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  struct Recording {
    std::string label;
    std::string path;
  };

  CControlUI* BuildTree();
  CControlUI* Find(const std::string& name);
  void FillStudents();
  void ShowStudent(int index);
  void ShowItem(int index);
  void RefreshStudentRow(int index);
  void RefreshItemRow(int index);
  void RefreshTotal();
  void SetStatus(const std::string& text, bool problem = false);
  void Deliver(const Outgoing& out, const std::string& what);
  void OnScoreReply(WPARAM wParam, LPARAM lParam);
  void PollPlayer();
  void StepScript();
  void RunScriptStep();

  MarkingSession session_;
  std::string loadError_;
  WindowOptions options_;
  int student_ = -1;
  int item_ = -1;
  std::vector<Recording> recordings_;
  std::unique_ptr<desktop::AudioPlayer> player_;
  std::string playing_;
  bool showing_ = false;  // filling controls: their notifications are ours

  std::vector<ScriptCommand> script_;
  std::size_t scriptAt_ = 0;
  std::uint64_t waitSince_ = 0;
  // A step that runs the main loop (a screenshot waits for the screen) lets
  // the script's timer in again; the inner tick must not run a step.
  bool stepping_ = false;
};

}  // namespace gradewell
