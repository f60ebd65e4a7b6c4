// The test seam of the dialogs that answer synchronously (file and folder
// choosers): while a script of a dialog's kind lives, every such dialog of
// the process takes the script's next answer instead of showing itself (on
// any thread) and its request is recorded. When the answers run out,
// dialogs get Answer{} (cancel) and are still recorded, so a test sees a
// dialog it did not expect. One script of a kind at a time.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace desktop {

template <typename Request, typename Answer>
class AnswerScript {
 public:
  explicit AnswerScript(std::vector<Answer> answers = {}) : state_(std::make_shared<State>()) {
    state_->answers.assign(answers.begin(), answers.end());
    std::lock_guard lock(CurrentMutex());
    Current() = state_;
  }
  ~AnswerScript() {
    std::lock_guard lock(CurrentMutex());
    if (Current() == state_) Current().reset();
  }
  AnswerScript(const AnswerScript&) = delete;
  AnswerScript& operator=(const AnswerScript&) = delete;

  void Add(Answer answer) {
    std::lock_guard lock(state_->mutex);
    state_->answers.push_back(std::move(answer));
  }
  // What each dialog was asked, in order.
  std::vector<Request> Requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
  }
  std::size_t AnswersLeft() const {
    std::lock_guard lock(state_->mutex);
    return state_->answers.size();
  }

  // For the dialog: false when no script lives (show the real dialog);
  // otherwise records the request and puts the next answer in *answer.
  static bool Take(const Request& request, Answer* answer) {
    std::shared_ptr<State> state;
    {
      std::lock_guard lock(CurrentMutex());
      state = Current();
    }
    if (!state) return false;
    std::lock_guard lock(state->mutex);
    state->requests.push_back(request);
    *answer = Answer{};
    if (!state->answers.empty()) {
      *answer = std::move(state->answers.front());
      state->answers.pop_front();
    }
    return true;
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::deque<Answer> answers;
    std::vector<Request> requests;
  };
  static std::mutex& CurrentMutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::shared_ptr<State>& Current() {  // guarded by CurrentMutex()
    static std::shared_ptr<State> current;
    return current;
  }

  std::shared_ptr<State> state_;
};

}  // namespace desktop
