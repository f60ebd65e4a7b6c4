// The standard message box without a display: the script answers in order
// and records what each box was asked, the refusal of each button set when
// no answer is left, and the refusal when there is no GTK to show a box.
#include "platform/desktop/message_box.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace desktop;

MessageBoxRequest Box(std::string text, UINT type) {
  MessageBoxRequest request;
  request.text = std::move(text);
  request.title = "更新";
  request.type = type;
  return request;
}

TEST(MessageBoxScriptTest, AnswersInOrderAndRecordsEachBox) {
  MessageBoxScript script({IDRETRY, IDYES});
  script.Add(IDRETRY);
  EXPECT_EQ(script.AnswersLeft(), 3u);
  EXPECT_EQ(ShowStandardMessageBox(Box("一", MB_RETRYCANCEL)), IDRETRY);
  // Any thread takes the next answer.
  int fromThread = 0;
  std::thread([&] { fromThread = ShowStandardMessageBox(Box("二", MB_YESNO)); }).join();
  EXPECT_EQ(fromThread, IDYES);
  EXPECT_EQ(ShowStandardMessageBox(Box("三", MB_RETRYCANCEL)), IDRETRY);
  EXPECT_EQ(script.AnswersLeft(), 0u);

  std::vector<MessageBoxRequest> asked = script.Requests();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].text, "一");
  EXPECT_EQ(asked[1].text, "二");
  EXPECT_EQ(asked[1].type, MB_YESNO);
  EXPECT_EQ(asked[2].title, "更新");
  EXPECT_EQ(asked[2].type, MB_RETRYCANCEL);
}

TEST(MessageBoxScriptTest, WithNoAnswerLeftEachSetGivesItsRefusal) {
  MessageBoxScript script;
  EXPECT_EQ(ShowStandardMessageBox(Box("a", MB_RETRYCANCEL)), IDCANCEL);
  EXPECT_EQ(ShowStandardMessageBox(Box("b", MB_YESNO)), IDNO);
  EXPECT_EQ(script.Requests().size(), 2u) << "unanswered boxes are recorded too";
}

TEST(MessageBoxScriptTest, AnEndedScriptNoLongerAnswers) {
  {
    MessageBoxScript script({IDYES, IDYES});
    EXPECT_EQ(ShowStandardMessageBox(Box("a", MB_YESNO)), IDYES);
  }
  // No GTK is open in this process: no box can be shown, so it refuses.
  EXPECT_EQ(ShowStandardMessageBox(Box("b", MB_YESNO)), IDNO);
  EXPECT_EQ(ShowStandardMessageBox(Box("c", MB_RETRYCANCEL)), IDCANCEL);
}

}  // namespace
