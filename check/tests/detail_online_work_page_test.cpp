// The online results page and its rows. Without a window: the follow-read
// mode title, the answer record's fields and the row's cells in each form.
// In the main frame's fixture (the stand-in service, the demo teacher
// signed in): the demo homework's items with their members from the service
// and submissions of the service's own ids, as a collection leaves them in
// the user object; rows per module, sorting, comments and score uploads
// that reach the stand-in, recordings played through GStreamer into a
// fake sink, and the correcting program's answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Before the openers, whose header leaves POINT to its includer.
#include "platform/toolkit/ui.h"
#include "check/check_page_openers.h"
#include "check/correct_program_handoff.h"
#include "check/detail_online_work_page.h"
#include "check/detail_work_element.h"
#include "check/result_page_parts.h"
#include "check/result_records.h"
#include "check/tests/list_dividers.h"
#include "check/tab_online_work_page.h"
#include "correct/correct_result_json.h"
#include "platform/desktop/audio_player.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/tests/audio_test_files.h"
#include "platform/xls/tests/xls_read_back.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "testing/tree_paths.h"
#include "service/web_api_obj.h"
#include "service/work_info_record.h"
#include "shell/project_module_controller.h"
#include "store/work_records_db.h"
#include "testing/test_env.h"
#include "ui/auto_msg_box.h"
#include "ui/comments_wnd.h"
#include "ui/menu.h"
#include "ui/midi.h"
#include "ui/z_progress.h"
#include "userdata/testing/main_frame_fixture.h"
#include "userdata/user_obj.h"

namespace {

// The resource type that FollowReadModeTitle treats as word reading. The upper-cased copy in the
// case table falls through to the text titles, so the match is exact and case-sensitive.
constexpr char kWordReading[] = "a7527f97-14e6-44ef-bf73-3039033f128e";
// The listening-speaking score upload path. The cases hold the next request to it at the fixture's
// service so that a row can be checked while its upload runs. Afterwards they count the requests
// that reached it.
constexpr char kListenSpeakUpload[] = "/v1/vestrawork/examination/correct_listenspeak";
// The comment path. The batch-comment case reads the doWorkIds and content parameters of the
// single request sent here.
constexpr char kCommentPath[] = "/v1/vestrawork/comment";

// ---- without a window ---------------------------------------------------------------

TEST(FollowReadModeTitle, WordReadingHasTwoModesAndOtherTypesThree) {
  // Each case gives a resource type, a speaking mode, a read count and the expected title. The
  // count is printed into the title as given. A mode outside the kind's set gives an empty title:
  // 0 or 3 for word reading, 4 for any other type, and 0 for an empty type.
  struct Case {
    const char* type;
    std::int32_t speaking;
    std::int32_t times;
    const char* title;
  };
  const Case cases[] = {
      {kWordReading, 1, 3, "[单词跟读/3次]"}, {kWordReading, 2, 2, "[单词通读/2次]"}, {kWordReading, 3, 2, ""},
      {kWordReading, 0, 2, ""},              {"text", 1, 3, "[逐句跟读/3次]"},    {"text", 2, 1, "[独立通读/1次]"},
      {"text", 3, 2, "[选段背诵/2次]"},      {"text", 4, 2, ""},                  {"", 0, 0, ""},
      // Only the exact type text is word reading.
      {"A7527F97-14E6-44EF-BF73-3039033F128E", 2, 5, "[独立通读/5次]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.speaking));
    // Only the three fields the title reads are set; every other field of the item keeps its
    // default.
    WorkInfo4 item;
    item.resourceType = c.type;
    item.speekingtype = c.speaking;
    item.readtimes = c.times;
    EXPECT_EQ(FollowReadModeTitle(item), c.title);
  }
}

TEST(ParseAmpRecord, SevenAmpersandsGiveEightFieldsAndTheLastPieceIsFieldEight) {
  // Each case pairs an answer text with all eight fields that the parse result is compared to as a
  // whole. Empty pieces between ampersands stay empty fields rather than shifting later pieces
  // forward.
  struct Case {
    const char* text;
    ManualCorrectReport fields;
  };
  // In "12&w9" the first piece fills field one and the last fills field eight, leaving two to
  // seven empty. The final piece always lands in field eight, however few or many pieces come
  // before it. A trailing ampersand therefore gives an empty field eight.
  const Case cases[] = {
      {"12&1&3.5&&&q7&15&w9", {"12", "1", "3.5", "", "", "q7", "15", "w9"}},
      {"12&w9", {"12", "", "", "", "", "", "", "w9"}},
      {"w9", {"", "", "", "", "", "", "", "w9"}},
      // Nine: the eighth and ninth pieces are lost.
      {"1&2&3&4&5&6&7&lost8&lost9&last", {"1", "2", "3", "4", "5", "6", "7", "last"}},
      {"12&1&3.5&&&q7&15&", {"12", "1", "3.5", "", "", "q7", "15", ""}},
      {"", {"", "", "", "", "", "", "", ""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseAmpRecord(c.text), c.fields);
  }
}

// The correcting program's window, outside any frame: the replies it gets.
class GradewellWindow {
 public:
  // Opens a message window with the class name and title the page's replies are sent to. The class
  // name is the fixed prefix followed by the project name. A case holding one of these receives
  // what ApplyAnswerRecord answers.
  GradewellWindow() {
    const std::string windowClass = "pelioVestraBrowser" + CProjectModuleController::GetInstance()->projectname;
    window_ = win::CreateMessageWindow({windowClass, "批改作业"}, [this](HWND, UINT msg, WPARAM w, LPARAM l) {
      // Only the score message is kept: the student in wParam and the value in lParam, in arrival
      // order. The callback answers 0 to everything it receives.
      if (msg == 0x2B2D) replies.push_back({w, l});
      return LRESULT{0};
    });
  }
  // Destroys the window only when creation gave a handle, so a creation failure already caught by
  // IsOpen does not lead to destroying a null handle.
  ~GradewellWindow() {
    if (window_) win::DestroyWindow(window_);
  }
  bool IsOpen() const { return window_ != nullptr; }
  // Cases clear this between answers so each check sees only the replies of one answer.
  std::vector<std::pair<WPARAM, LPARAM>> replies;

 private:
  HWND window_ = nullptr;
};

// Builds a listening-speaking submission with one item, q1, scored 1.5, and the total set to
// match. An answer that adds q7 at 3.5 then makes the total 1.5 + 3.5 = 5, replied as 5000.
DoWorkRecord ListenSpeakSubmission(std::int32_t userId, const std::string& id) {
  DoWorkRecord record;
  record.nUserId = userId;
  record.strDoWorkId = id;
  record.nModuleId = kModuleListenSpeak;
  // Taken by reference so the scores are filled inside the record that is returned.
  ListenSpeakScores& scores = record.AnswersContentOfTingShuoMoKao.scores;
  scores.strDoWorkID = id;
  scores.mapContentItem["q1"].strVersionID = "q1";
  scores.mapContentItem["q1"].nScore = 1.5f;
  scores.fActualScore = 1.5f;
  return record;
}

TEST(ApplyAnswerRecord, TheStudentIsTheLeadingDigitsOfFieldOneWithinInt32) {
  GradewellWindow gradewell;
  ASSERT_TRUE(gradewell.IsOpen());
  // uid becomes field one of the answer text and id becomes field eight. changed names the only
  // submission expected to gain q7; it is empty when none should.
  struct Case {
    const char* uid;
    const char* id;
    WPARAM repliedTo;  // the student replied to, when one matched
    const char* changed;
  };
  // The three submissions belong to students 12, 2147483647 and 0. An answer changes one only when
  // the parsed student and the id both match it. For example, "+12" parses to student 0 while w-12
  // belongs to 12, so nothing changes and nothing is replied.
  const Case cases[] = {
      {"12", "w-12", 12, "w-12"},
      {"0012", "w-12", 12, "w-12"},
      {"12abc", "w-12", 12, "w-12"},
      {"2147483647", "w-max", 2147483647, "w-max"},
      // Without digits the student is 0.
      {"x12", "w-0", 0, "w-0"},
      {"-12", "w-0", 0, "w-0"},
      // Neither a sign nor a blank is taken.
      {"+12", "w-12", 0, ""},
      {" 12", "w-12", 0, ""},
      // Beyond int32 nobody, not the student its low bits would name.
      {"4294967308", "w-12", 0, ""},
      {"6442450943", "w-max", 0, ""},
      {"2147483648", "w-max", 0, ""},
      {"99999999999999999999999", "w-12", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid);
    // Rebuilt for each case so that a q7 added by an earlier case cannot make a later case look
    // applied.
    std::vector<DoWorkRecord> submissions = {ListenSpeakSubmission(12, "w-12"),
                                             ListenSpeakSubmission(2147483647, "w-max"),
                                             ListenSpeakSubmission(0, "w-0")};
    gradewell.replies.clear();
    // Field two is the assess value 1, field three the score 3.5, fields four and five are empty,
    // field six is the item q7, field seven the module 15, and field eight the submission id.
    const bool applied = ApplyAnswerRecord(submissions, std::string(c.uid) + "&1&3.5&&&q7&15&" + c.id);
    // The answer reports success exactly when some submission was expected to change.
    EXPECT_EQ(applied, *c.changed != '\0');
    // Every submission is checked, not just the target, so a match on the id alone, or on the
    // student alone, would show up as a second changed record.
    for (const DoWorkRecord& record : submissions) {
      SCOPED_TRACE(record.strDoWorkId);
      EXPECT_EQ(record.AnswersContentOfTingShuoMoKao.scores.mapContentItem.count("q7"),
                record.strDoWorkId == c.changed ? 1u : 0u);
    }
    // A refused answer must send nothing to the window; the loop then moves to the next case.
    if (!applied) {
      EXPECT_TRUE(gradewell.replies.empty());
      continue;
    }
    // q1 held 1.5: the total is 5.
    ASSERT_EQ(gradewell.replies.size(), 1u);
    EXPECT_EQ(gradewell.replies[0].first, c.repliedTo);
    // The reply value is the new total scaled by 1000 and rounded, the same relation the page case
    // checks with lround.
    EXPECT_EQ(gradewell.replies[0].second, 5000);
  }
}

TEST(ApplyAnswerRecord, AVideoAnswerRepliesTheRateOfItsItemsWhateverRateWasStored) {
  GradewellWindow gradewell;
  ASSERT_TRUE(gradewell.IsOpen());
  DoWorkRecord record;
  record.nUserId = 31;
  record.strDoWorkId = "v-31";
  record.nModuleId = kModuleVideoExplain;
  VideoExplainScores& scores = record.AnswersContentOfVideoExplan.scores;
  // Three items: v0 and v1 mastered, v2 not, so the rate is 2 / 3.
  for (int k = 0; k < 3; ++k) {
    const std::string key = "v" + std::to_string(k);
    scores.mapContentItem[key] = {key, k < 2 ? 1 : 0, 1, {}};
  }
  // As loaded, before any list was built from it: no rate stored yet.
  scores.fActualScore = 0.0f;
  std::vector<DoWorkRecord> submissions = {record};
  // The reply is lround(0.6667 * 1000) = 667, even though the stored rate is 0. The rate is
  // therefore taken from the items when the reply is made, not from fActualScore.
  ASSERT_TRUE(ApplyAnswerRecord(submissions, "31&1&3&&&v0&123&v-31"));
  ASSERT_EQ(gradewell.replies.size(), 1u);
  EXPECT_EQ(gradewell.replies[0].first, 31u);
  EXPECT_EQ(gradewell.replies[0].second, 667) << "two of three mastered";
  // The whole record is compared, so answering a video submission must leave v0's mastery, the
  // stored rate and every other field unchanged.
  EXPECT_EQ(submissions[0], record) << "the answer changes nothing";
}

// A submitted, correctable row for w-1 of student 12, with 4 reads and 3 recordings. The cell
// cases pass only the score, to check how each form prints it.
StudentResultRow Submitted(float score) {
  StudentResultRow row;
  row.doWorkId = "w-1";
  row.name = "张三";
  row.userId = 12;
  row.score = score;
  row.submitted = true;
  row.count = 4;
  row.recordings = 3;
  row.correctable = true;
  return row;
}

TEST(DetailWorkElement, ScoreCellsFollowTheirForm) {
  struct Case {
    std::int32_t module;  // 10 follow-read, 15 score, 123 mastery
    float score;
    const char* text;
  };
  // The score form prints two decimals and the follow-read form prints one: 7.25 gives "7.2" and
  // 7.26 gives "7.3". Module 124 is drawn in the score form, so it also prints two decimals.
  const Case cases[] = {{15, 7.25f, "7.25"}, {10, 7.25f, "7.2"}, {10, 7.26f, "7.3"},
                        {15, 0.0f, "0.00"},  {124, 12.5f, "12.50"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.module) + " " + std::to_string(c.score));
    // Only 10 selects the follow-read form. Every other module number in these cases is built as
    // form 15, which is how 124 ends up checking the score form.
    CDetailWorkElement row(c.module == 10 ? 10 : 15);
    if (c.module == 10) {
      row.FillFollowRead(Submitted(c.score));
      EXPECT_EQ(row.GetCountLabel()->GetText(), "4");
      // The audio label starts at 0 of the recording count. The progress control's tag holds that
      // count (3), which later divides the file number into a percent.
      EXPECT_EQ(row.GetAudioLabel()->GetText(), "0 / 3");
      EXPECT_EQ(row.GetProgress()->GetTag(), 3u);
    } else {
      // The second flag selects the mastery form and the third marks a submission read from a
      // removable disk; both are off here.
      row.FillScore(Submitted(c.score), false, false);
      // A correctable local row offers 批阅. The button carries the submission id as user data,
      // which is what its click acts on.
      EXPECT_EQ(row.GetViewButton()->GetText(), "批阅");
      EXPECT_EQ(row.GetViewButton()->GetUserData(), "w-1");
      EXPECT_TRUE(row.GetUploadButton()->IsVisible());
    }
    EXPECT_EQ(row.GetScore()->GetText(), c.text);
    // The comment button carries the same submission id in both forms.
    EXPECT_EQ(row.GetCommentButton()->GetUserData(), "w-1");
  }
  // From a removable disk the score form's view button only looks.
  CDetailWorkElement fromDisk(15);
  fromDisk.FillScore(Submitted(1.0f), false, true);
  EXPECT_EQ(fromDisk.GetViewButton()->GetText(), "查看");
}

// A video item's row from its submission: the rate orders the rows, the
// cell shows the whole percent of the counts (53 of 100 times 100 as a
// float lies below 53).
TEST(DetailWorkElement, MasteryCellsShowTheWholePercentOfTheMasteredItems) {
  struct Case {
    int mastered;
    int count;
    const char* text;
  };
  // A rate of 0 of 0 shows 100%, because a row with no items gets the rate 1, as the expectation
  // below shows. 59 of 100 is included alongside 53 so that a cell cut down from the float rate
  // would show up on either one.
  const Case cases[] = {{2, 3, "66%"}, {3, 3, "100%"}, {0, 3, "0%"}, {0, 0, "100%"}, {53, 100, "53%"}, {59, 100, "59%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mastered) + " of " + std::to_string(c.count));
    DoWorkRecord record;
    record.strDoWorkId = "v-1";
    record.nModuleId = kModuleVideoExplain;
    // Marked corrected, as Complete marks every collected submission.
    record.bSubjectiveHadCorrected = 1;
    VideoExplainScores& scores = record.AnswersContentOfVideoExplan.scores;
    for (int i = 0; i < c.count; ++i) {
      const std::string key = "v" + std::to_string(100 + i);
      scores.mapContentItem[key] = {key, i < c.mastered ? 1 : 0, 1, {}};
    }
    // A copy kept so the check below sees any change FillFromSubmission makes to the record it
    // reads.
    const DoWorkRecord before = record;
    StudentResultRow line;
    FillFromSubmission(line, record);
    EXPECT_EQ(record, before) << "building a row leaves the submission";
    // The row's score is mastered / count, or 1 when there are no items. For example, 2 of 3
    // stores 0.6667, which orders the rows, while the cell shows 66%.
    EXPECT_FLOAT_EQ(line.score, c.count == 0 ? 1.0f : static_cast<float>(c.mastered) / static_cast<float>(c.count));
    CDetailWorkElement row(15);
    // With the mastery flag the cell shows a percent, and the view button reads 查看 instead of 批阅,
    // even for a corrected row.
    row.FillScore(line, true, false);
    EXPECT_EQ(row.GetScore()->GetText(), c.text);
    EXPECT_EQ(row.GetViewButton()->GetText(), "查看");
    EXPECT_EQ(row.GetViewButton()->GetUserData(), "v-1");
  }
}

TEST(DetailWorkElement, TheSubmitTimeSplitsIntoDateAndMinutes) {
  // UTC is fixed so the epoch second below formats to the same date and minute on every machine;
  // tzset applies the new TZ at once.
  ASSERT_EQ(setenv("TZ", "UTC", 1), 0);
  tzset();
  CDetailWorkElement row(15);
  // Zero means no submit time: the date shows "-" and the minutes cell is hidden.
  row.ShowSubmitTime(0);
  EXPECT_EQ(row.GetDate()->GetText(), "-");
  EXPECT_FALSE(row.GetTime()->IsVisible());
  row.ShowSubmitTime(1700000000);  // 2023-11-14 22:13:20 UTC
  // The date text keeps its trailing space, and the seconds are dropped from the minutes cell.
  EXPECT_EQ(row.GetDate()->GetText(), "2023-11-14 ");
  EXPECT_EQ(row.GetTime()->GetText(), "22:13");
  EXPECT_TRUE(row.GetTime()->IsVisible());
}

TEST(DetailWorkElement, NotSubmittedRowsOfferNothing) {
  // A default row is not submitted; only a name is given, so both forms must cope with every other
  // field at its default.
  StudentResultRow absent;
  absent.name = "李四";
  CDetailWorkElement follow(10);
  follow.FillFollowRead(absent);
  EXPECT_EQ(follow.GetScore()->GetText(), "-");
  EXPECT_EQ(follow.GetCountLabel()->GetText(), "-");
  EXPECT_EQ(follow.GetAudioLabel()->GetText(), "-");
  EXPECT_FALSE(follow.GetCheck()->IsVisible());
  EXPECT_FALSE(follow.GetPlayButton()->IsVisible());
  EXPECT_FALSE(follow.GetPlayerBox()->IsVisible());
  // The comment button shows "-" and ignores the mouse, so no comment can be started for a student
  // who handed in nothing.
  EXPECT_EQ(follow.GetCommentButton()->GetText(), "-");
  EXPECT_FALSE(follow.GetCommentButton()->IsMouseEnabled());

  CDetailWorkElement score(15);
  score.FillScore(absent, false, false);
  EXPECT_EQ(score.GetScore()->GetText(), "-");
  for (CControlUI* hidden : {static_cast<CControlUI*>(score.GetCheck()), static_cast<CControlUI*>(score.GetViewButton()),
                             static_cast<CControlUI*>(score.GetUploadButton())})
    EXPECT_FALSE(hidden->IsVisible());
  EXPECT_FALSE(score.GetCountLabel()->IsVisible());
  EXPECT_FALSE(score.GetAudioCell()->IsVisible());
  // The operation cell keeps width 186 in the score form even when empty, matching the score
  // form's header width checked in the page case.
  EXPECT_EQ(score.GetButtonCell()->GetFixedWidth(), 186);
}

TEST(DetailWorkElement, UploadStatesShowTheirCells) {
  CDetailWorkElement row(15);
  StudentResultRow notUploaded = Submitted(3.5f);
  row.FillScore(notUploaded, false, false);
  // Before any upload state is shown, the button offers 上传.
  EXPECT_EQ(row.GetUploadButton()->GetText(), "上传");
  struct Case {
    std::int32_t state;
    const char* label;
    bool stateCell;
    bool stopButton;
  };
  // In order: waiting again after running offers the stop button again.
  const Case cases[] = {{1, "等待中", true, true},   {2, "正在上传,请稍等...", true, false},
                        {1, "等待中", true, true},   {2, "正在上传,请稍等...", true, false},
                        {4, "上传失败", false, false}, {0, "", false, false},
                        {3, "上传成功", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // The states, read from their labels: 1 waiting, 2 running, 3 done, 4 failed and 0 none. While
    // the state cell is shown it replaces the button cell, and the reverse.
    row.ShowUploadState(c.state);
    EXPECT_EQ(row.GetUploadStateLabel()->GetText(), c.label);
    EXPECT_EQ(row.GetUploadStateCell()->IsVisible(), c.stateCell);
    EXPECT_EQ(row.GetButtonCell()->IsVisible(), !c.stateCell);
    // Offered: shown in a shown cell.
    EXPECT_EQ(row.GetUploadStateCell()->IsVisible() && row.GetStopUploadButton()->IsVisible(), c.stopButton);
  }
  // The last state shown was 3. Success disables the upload button under 已上传 and turns the view
  // button to 查看, so the row can no longer be corrected.
  EXPECT_EQ(row.GetUploadButton()->GetText(), "已上传");
  EXPECT_FALSE(row.GetUploadButton()->IsEnabled());
  EXPECT_EQ(row.GetViewButton()->GetText(), "查看");

  // Not correctable: no upload button; uploaded already: disabled.
  CDetailWorkElement closed(15);
  StudentResultRow uncorrected = Submitted(1.0f);
  uncorrected.correctable = false;
  closed.FillScore(uncorrected, false, false);
  EXPECT_FALSE(closed.GetUploadButton()->IsVisible());
  CDetailWorkElement done(15);
  StudentResultRow uploaded = Submitted(1.0f);
  uploaded.uploaded = true;
  done.FillScore(uploaded, false, false);
  EXPECT_EQ(done.GetUploadButton()->GetText(), "已上传");
  EXPECT_FALSE(done.GetUploadButton()->IsEnabled());
}

TEST(DetailWorkElement, ReceiveStatesDisableTheCheckBox) {
  // Receive states 1 and 5 show 接收失败 and 拉取中. Either way the receive cell replaces both the button
  // cell and the upload state cell, the box cannot be ticked, and the re-receive button stays
  // hidden.
  for (std::int32_t status : {1, 5}) {
    SCOPED_TRACE(status);
    CDetailWorkElement row(15);
    StudentResultRow line = Submitted(2.0f);
    line.recvStatus = status;
    row.FillScore(line, false, false);
    EXPECT_FALSE(row.GetCheck()->IsEnabled());
    EXPECT_TRUE(row.GetReceiveCell()->IsVisible());
    EXPECT_FALSE(row.GetRereceiveButton()->IsVisible());
    EXPECT_FALSE(row.GetButtonCell()->IsVisible());
    EXPECT_FALSE(row.GetUploadStateCell()->IsVisible());
    EXPECT_EQ(row.GetReceiveLabel()->GetText(), status == 1 ? "接收失败" : "拉取中");
  }
}

TEST(DetailWorkElement, PlaybackProgressIsTheFileOverTheRecordings) {
  struct Case {
    std::int32_t recordings;
    std::int32_t file;
    std::uint32_t percent;
    const char* label;
  };
  // The percent is file × 100 / recordings with the fraction cut off, so 2 of 3 gives 66, not 67.
  // The label shows the file number and the count as they are, even when the count is 0.
  const Case cases[] = {{3, 1, 33, "1 / 3"}, {3, 2, 66, "2 / 3"}, {3, 3, 100, "3 / 3"},
                        // Counted without recordings: no division, 0 %.
                        {0, 1, 0, "1 / 0"},  {0, 2, 0, "2 / 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.recordings) + " " + std::to_string(c.file));
    CDetailWorkElement row(10);
    StudentResultRow line = Submitted(1.0f);
    line.recordings = c.recordings;
    row.FillFollowRead(line);
    // ShowPlaying swaps the play button for the stop button before any progress arrives.
    row.ShowPlaying();
    EXPECT_FALSE(row.GetPlayButton()->IsVisible());
    EXPECT_TRUE(row.GetStopAudioButton()->IsVisible());
    row.ShowPlayProgress(c.file);
    EXPECT_EQ(row.GetProgress()->GetValue(), c.percent);
    EXPECT_EQ(row.GetAudioLabel()->GetText(), c.label);
    // ResetPlayback zeroes the progress and brings the play button back.
    row.ResetPlayback();
    EXPECT_EQ(row.GetProgress()->GetValue(), 0u);
    EXPECT_TRUE(row.GetPlayButton()->IsVisible());
  }
}

// ---- the page in the main frame ------------------------------------------------------

// What the openers were asked to show.
struct Opened {
  // Every opener appends here instead of showing a window, so the cases can check both how many
  // were opened and in which order.
  std::vector<std::string> toasts;
  std::vector<UINT> menuIds;
  std::vector<std::vector<std::string>> menuItems;
  // The comment window's target name and submission ids, copied when the window is handed to the
  // opener.
  std::vector<std::string> commentTargets;
  std::vector<std::vector<std::string>> commentIds;
};

// What a follow-read row shows after each progress message the page
// handled (a filter added after the page's sees the message after it).
struct PlayRecorder : IMessageFilterUI {
  // The row whose cells are read on each progress message; null until a case sets it, and then
  // nothing is recorded.
  CDetailWorkElement* row = nullptr;
  std::vector<std::string> seen;
  bool ended = false;
  LRESULT MessageHandler(UINT msg, WPARAM, LPARAM, bool&) override {
    if (msg == CMidi::kMsgProgress && row) {
      const std::string now = row->GetAudioLabel()->GetText() + " " + std::to_string(row->GetProgress()->GetValue());
      // Consecutive identical readings are kept once, so each file appears a single time however
      // many progress messages arrive while it plays.
      if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    // Set on any list-ended message, whichever player sent it.
    if (msg == CMidi::kMsgListEnded) ended = true;
    return 0;
  }
};

// An item of the demo homework with the ids the page gets from the tab.
struct DemoItem {
  WorkInfo4 item;
  std::vector<DoWorkRecord> submissions;  // the service's, of this item only
  PublishedWorkRecord batch;              // the homework it belongs to
  PublishedWorkTarget target;             // the class it was given to
  int index = 0;                          // its place in the homework's contents
};

class ResultsPage : public frame_testing::MainFrameTest {
 protected:
  void SetUp() override {
    // The sign-in opens the teacher's databases in this case's data home,
    // not in that of the case that first asked where the program works.
    ForgetWorkRootForTesting();
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    // The user object outlives the case: none of the details an earlier case
    // collected or changed, and no work's members known before the page
    // asks the service for them.
    GetUserObj().WorkDetails().ClearDetails();
    GetUserObj().ForgetWorkMembersForTesting();
    // Menus and comment windows are replaced by recorders. With no answer set, the comment opener
    // returns 2, which the cases use for a window closed without sending.
    CheckPageOpeners& open = GetCheckPageOpeners();
    open.menu = [this](HWND, ZMenuUI& menu, POINT) {
      opened_.menuIds.push_back(menu.GetMenuId());
      opened_.menuItems.push_back(ItemTexts(menu));
    };
    open.comments = [this](HWND, CommentsWnd& window) {
      opened_.commentTargets.push_back(window.m_sTargetName);
      opened_.commentIds.push_back(window.m_vecDoWorkIds);
      return commentAnswer_ ? commentAnswer_(window) : 2u;
    };
  }

  void TearDown() override {
    // The user object outlives the case, so the offline flag is put back even when an offline case
    // failed before resetting it.
    GetUserObj().SetOfflineFlag(0);
    // The filter is removed before the frame is torn down, and only when it was added.
    if (recorderAdded_ && driver_) driver_->Manager().RemoveMessageFilter(&recorder_);
    if (gradewellWindow_) win::DestroyWindow(gradewellWindow_);
    // The upload worker is stopped before the page goes, so no upload notice from it arrives
    // afterwards.
    GetUserObj().UploadSocreSynchronizMgr().StopWorkThread();
    // Cleared because the page is owned by the frame that MainFrameTest::TearDown destroys.
    page_ = nullptr;
    ResetCheckPageOpeners();
    MainFrameTest::TearDown();
  }

  // The rows' texts, the current choice (in green) marked "*".
  static std::vector<std::string> ItemTexts(ZMenuUI& menu) {
    // Only ZMenuItem children are read; any other control in the menu's root is skipped. The
    // colour comparison is the green mark from the comment above.
    std::vector<std::string> texts;
    for (int i = 0; i < menu.GetRoot()->GetCount(); ++i)
      if (auto* row = dynamic_cast<ZMenuItem*>(menu.GetRoot()->GetItemAt(i)))
        texts.push_back(row->GetLabel()->GetText() + (row->GetLabel()->GetTextColor() == 0xff19b200 ? "*" : ""));
    return texts;
  }

  void Open() {
    // The old driver and window are dropped first, so a second Open in one case destroys the
    // previous page before building the new one.
    driver_.reset();
    window_.reset();
    OpenWithPage(
        [this] {
          page_ = new ZDetailOnlineWorkPage;
          return page_;
        },
        1);
  }

  // The first item of the module in the demo homework that has submissions.
  DemoItem FindItem(std::int32_t moduleId) {
    // Walks every page of published homework; each call updates the page count. It returns the
    // first content of the module, in the first target where at least two submissions of that
    // content's version exist.
    DemoItem found;
    std::vector<PublishedWorkRecord> records;
    std::int32_t pages = 1;
    for (std::int32_t page = 1; page <= pages; ++page) {
      // A call that does not return 1 ends the walk, leaving found empty and falling through to
      // the failure below.
      if (GetUserObj().GetPublishWorkRecords(records, page, pages) != 1) break;
      for (const PublishedWorkRecord& record : records)
        for (const WorkInfo4& content : record.workContents) {
          if (content.moduleId != moduleId) continue;
          // The content's place in workContents is taken from its address, since the inner loop
          // runs over references.
          found.index = static_cast<int>(&content - record.workContents.data());
          for (const PublishedWorkTarget& target : record.workList) {
            std::vector<DoWorkRecord> works;
            ZWebApiObj::GetInstance()->GetStudentSubmitWorks(target.workId, works);
            // The service returns a target's submissions for every content, so only those of this
            // content's version are kept.
            std::erase_if(works, [&](const DoWorkRecord& w) { return w.strVersionId != content.versionId; });
            // Two are needed because several cases use submissions[0] and submissions[1], and the
            // sort checks compare more than one submitted row.
            if (works.size() < 2) continue;
            found.item = content;
            // The page is given the ids the tab would pass: the work and class of this target, and
            // the record's service type. The version id stays the content's own.
            found.item.workId = target.workId;
            found.item.classId = target.classId;
            found.item.serviceType = record.serviceType;
            found.submissions = works;
            found.batch = record;
            found.target = target;
            return found;
          }
        }
    }
    // When no item exists, the failure is recorded without stopping, and an empty DemoItem is
    // returned; callers then fail on their own checks.
    ADD_FAILURE() << "no demo item of module " << moduleId;
    return found;
  }

  std::vector<WorkMemberRecord> Members(const WorkInfo4& item) {
    std::vector<WorkMemberRecord> members;
    // Once the page has asked the service for these members, the user object keeps them; the
    // offline case relies on this.
    GetUserObj().GetWorkMembers(item.workId, members, item.classId, item.serviceType);
    return members;
  }

  // The submissions as a collection leaves them: module contents with
  // scores (the i-th scores i + 1.5), answer files, follow-read recordings.
  void Complete(DemoItem& demo) {
    // Each submission is left unuploaded (status 0), with no comment and a fresh temporary answer
    // file path. That file is where written marks are later looked for.
    for (std::size_t i = 0; i < demo.submissions.size(); ++i) {
      DoWorkRecord& record = demo.submissions[i];
      record.nModuleId = demo.item.moduleId;
      record.strWorkId = demo.item.workId;
      record.nWorkStatus = 0;
      record.bSubjectiveHadCorrected = 1;
      record.strCommentContent.clear();
      const float score = static_cast<float>(i) + 1.5f;
      const std::string answers = testenv::MakeTempDir("answers") + "/answer.json";
      if (record.nModuleId == kModuleListenSpeak) {
        ListenSpeakContent& content = record.AnswersContentOfTingShuoMoKao;
        content.strUserAnswersJsonFile = answers;
        content.scores.strDoWorkID = record.strDoWorkId;
        content.scores.nSubmitUserID = record.nUserId;
        content.scores.mapContentItem["q1"].strVersionID = "q1";
        content.scores.mapContentItem["q1"].nScore = score;
        content.scores.fActualScore = score;
      } else if (record.nModuleId == kModuleOnlineAnswer) {
        OnlineAnswerContent& content = record.AnswersContentOfOnlineAnswer;
        content.strUserAnswersJsonFile = answers;
        content.scores.strDoWorkID = record.strDoWorkId;
        content.scores.mapContentItem["q1"].strVersionID = "q1";
        content.scores.mapContentItem["q1"].nScore = score;
        content.scores.fActualScore = score;
      } else if (record.nModuleId == kModuleVideoExplain) {
        VideoExplainScores& scores = record.AnswersContentOfVideoExplan.scores;
        scores.strDoWorkID = record.strDoWorkId;
        for (int k = 0; k < 3; ++k) {
          VideoWorkAnswerItem item;
          item.versionId = "v" + std::to_string(k);
          // Item k is mastered when k ≤ i % 3: the first submission masters 1 of 3, the second 2
          // of 3 (used by the video answer case), and the third all 3.
          item.masteredStatus = k <= static_cast<int>(i % 3) ? 1 : 0;
          scores.mapContentItem[item.versionId] = item;
        }
        // Stores the rate into the scores, as a collected video submission holds it.
        GetMasteredRate(scores);
      } else if (record.nModuleId == kModuleFollowRead) {
        record.fActualScore = score;
        // The i-th submission read i + 1 times, so every follow-read row has a different count.
        record.nSubmitCount = static_cast<std::int32_t>(i) + 1;
        FollowReadItem item;
        for (int k = 0; k < 3; ++k) {
          FollowReadWord word;
          // recordings_ is indexed 0 to 2, so it must hold three files or none. With none, every
          // word's audio path is empty.
          word.strAudioUrl = recordings_.empty() ? "" : recordings_[static_cast<std::size_t>(k)];
          item.vtAnswersItem.push_back(word);
        }
        record.AnswersContentOfTongBuGenDu.vtItem = {item};
      }
    }
  }

  // Merged into the user object's details, which is where the page reads collected submissions
  // from; it must happen before ShowWork.
  void Collect(const DemoItem& demo) { GetUserObj().MergeWorkDetails(demo.item.workId, demo.submissions); }

  // Shows a collected demo item of the module; its members.
  std::vector<WorkMemberRecord> ShowModule(std::int32_t moduleId, DemoItem& demo) {
    // The order matters: completed and collected before the page opens, so the page's first fill
    // already sees the collected details. Rendering afterwards gives the rows positions for
    // clicks.
    demo = FindItem(moduleId);
    Complete(demo);
    Collect(demo);
    Open();
    page_->ShowWork(demo.item);
    driver_->Render();
    return Members(demo.item);
  }

  // The copy-data message the correcting program's script sends.
  LRESULT SendCopyData(WPARAM code, const std::string& text) {
    // The text is sent as UTF-16LE with two zero bytes as its terminator. If conversion fails,
    // only the terminator is sent.
    const std::string bytes = win::Utf8ToUtf16LeBytes(text).value_or("") + std::string(2, '\0');
    COPYDATASTRUCT block;
    block.cbData = static_cast<DWORD>(bytes.size());
    block.lpData = bytes.data();
    // Sent to the main frame, so the answer is handled before the call returns, unless the page
    // posts the work, as it does for the batch notice.
    return win::SendMessage(window_->GetHWND(), WM_COPYDATA, code, reinterpret_cast<LPARAM>(&block));
  }

  // The correcting program's window: records the scores it is sent.
  void OpenGradewellWindow() {
    // The same class name and title as GradewellWindow, but owned by the fixture and destroyed in
    // TearDown. Replies land in replies_.
    const std::string windowClass = "pelioVestraBrowser" + CProjectModuleController::GetInstance()->projectname;
    gradewellWindow_ = win::CreateMessageWindow({windowClass, "批改作业"}, [this](HWND, UINT msg, WPARAM w, LPARAM l) {
      if (msg == kGradewellScore) replies_.push_back({w, l});
      return LRESULT{0};
    });
    ASSERT_NE(gradewellWindow_, nullptr);
  }

  // The demo's listening-speaking item collected and the homework's tab
  // open, with another homework to change to. The demo homework may hold
  // this one item only: another homework's item added to its contents
  // (at otherIndex) gives the teacher one to switch to.
  struct TabScene {
    DemoItem demo;
    PublishedWorkRecord otherBatch;
    PublishedWorkTarget otherTarget;
    int otherIndex = 0;
    ZTabOnLineWorkPage* tab = nullptr;
  };
  void OpenTabScene(TabScene& scene) {
    // 15 is the listening-speaking module, the kind whose answers carry q7 marks in the cases that
    // use this scene.
    scene.demo = FindItem(15);
    Complete(scene.demo);
    Collect(scene.demo);
    std::vector<PublishedWorkRecord> records;
    std::int32_t pages = 1;
    ASSERT_EQ(GetUserObj().GetPublishWorkRecords(records, 1, pages), 1);
    // Takes the last target on the first page that belongs to another homework with contents. The
    // loop does not stop at the first one it finds.
    for (const PublishedWorkRecord& record : records)
      for (const PublishedWorkTarget& target : record.workList)
        if (target.workId != scene.demo.target.workId && !record.workContents.empty()) {
          scene.otherBatch = record;
          scene.otherTarget = target;
        }
    ASSERT_FALSE(scene.otherTarget.workId.empty()) << "no other homework";
    // The size before the push is the index the appended content gets.
    scene.otherIndex = static_cast<int>(scene.demo.batch.workContents.size());
    // Only the scene's copy of the homework gains the item; the service's record is not changed.
    scene.demo.batch.workContents.push_back(scene.otherBatch.workContents[0]);
    OpenWithPage(
        [&] {
          scene.tab = new ZTabOnLineWorkPage;
          return scene.tab;
        },
        1);
    // The results page is the one the tab owns, so Open is not called and page_ is never built by
    // the fixture here.
    page_ = scene.tab->GetResultsPage();
  }

  // Whether the page comes to show the item.
  bool Shows(const std::string& workId, const std::string& versionId) {
    // Messages are pumped because the tab shows an item only after they are handled. Both ids must
    // match, since two contents of one homework share a work id.
    return win::PumpMessagesUntil(
        [&] { return page_->GetItem().workId == workId && page_->GetItem().versionId == versionId; }, 10000);
  }

  // 查看 on the class row, then the teacher's choice of the demo item.
  void ShowDemoInTab(const TabScene& scene) {
    scene.tab->SetVisible(true);
    // As 查看 on the class row: the tab shows the homework's first content before the teacher picks
    // another.
    scene.tab->ShowWork(scene.demo.target, scene.demo.batch);
    ASSERT_TRUE(Shows(scene.demo.target.workId, scene.demo.batch.workContents[0].versionId))
        << "the tab's cycle ended";
    // The teacher's choice in the content list, then a wait until the page shows that item.
    scene.tab->GetContentList()->SelectItem(scene.demo.index);
    ASSERT_TRUE(Shows(scene.demo.item.workId, scene.demo.item.versionId));
  }

  // The mark reached the submission's collected details (written: no
  // change left), the work database and the answer file.
  void ExpectWritten(const DemoItem& demo, const DoWorkRecord& target, const std::string& mark) {
    // The details are read back from the user object, not from the page, so a mark left only in
    // the page's own copy does not pass.
    std::vector<DoWorkRecord> details;
    GetUserObj().GetWorkDetails(demo.item.workId, demo.item.versionId, details);
    const auto kept = std::find_if(details.begin(), details.end(),
                                   [&](const DoWorkRecord& r) { return r.strDoWorkId == target.strDoWorkId; });
    ASSERT_NE(kept, details.end());
    EXPECT_EQ(kept->AnswersContentOfTingShuoMoKao.scores.mapContentItem.count(mark), 1u) << "in the details";
    // 0 means the change was written and nothing is left pending for the submission.
    EXPECT_EQ(kept->bCorrectResultHasModify, 0);
    DoWorkRecord saved;
    EXPECT_TRUE(saved.FromJson(LoadMyFixUpJobCorrectResult(target.strDoWorkId), GetUserObj().GetUserId()));
    EXPECT_EQ(saved.AnswersContentOfTingShuoMoKao.scores.mapContentItem.count(mark), 1u) << "in the database";
    const std::string written = testenv::ReadFile(target.AnswersContentOfTingShuoMoKao.strUserAnswersJsonFile);
    // The answer file is searched for the mark as a JSON versionId value.
    EXPECT_NE(written.find("\"versionId\":\"" + mark + "\""), std::string::npos) << "in the answer file";
  }

  // The message the page sends a score with; the same value GradewellWindow keeps.
  static constexpr UINT kGradewellScore = 0x2B2D;
  ZDetailOnlineWorkPage* page_ = nullptr;
  Opened opened_;
  // Records every automatic message box text for as long as the fixture lives.
  ScopedAutoMessageHook toastHook_{[this](HWND, const std::string& text, UINT) { opened_.toasts.push_back(text); }};
  // When empty, the comment opener answers 2 and nothing is sent.
  std::function<UINT(CommentsWnd&)> commentAnswer_;
  std::vector<std::string> recordings_;
  HWND gradewellWindow_ = nullptr;
  PlayRecorder recorder_;
  // Lets TearDown remove the filter only from cases that added it.
  bool recorderAdded_ = false;
  std::vector<std::pair<WPARAM, LPARAM>> replies_;
};

// A missing control counts as hidden, so a wrong name fails the check instead of crashing.
bool Visible(CControlUI* control) { return control && control->IsVisible(); }

TEST_F(ResultsPage, EachModuleHasItsRowsHeaderAndCount) {
  struct Case {
    std::int32_t module;
    std::int32_t shownAs;  // the module the page is told (300: none of its kinds)
    const char* scoreHeader;
    bool followRead;
  };
  // 300 is none of the page's kinds: it still gets the follow-read header and a row per member,
  // but nothing goes into the list.
  const Case cases[] = {{10, 10, "跟读得分", true}, {15, 15, "得分", false}, {124, 124, "得分", false},
                        {123, 123, "掌握率", false}, {10, 300, "跟读得分", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownAs);
    DemoItem demo = FindItem(c.module);
    Complete(demo);
    Collect(demo);
    demo.item.moduleId = c.shownAs;
    Open();
    page_->ShowWork(demo.item);
    driver_->Render();
    const std::vector<WorkMemberRecord> members = Members(demo.item);
    // More members than submissions, so the ordering of the not-submitted rows is checked too.
    ASSERT_GT(members.size(), demo.submissions.size()) << "some members handed in nothing";
    // The count label is the number submitted over the number of members, followed by 人完成.
    const std::string count = std::to_string(demo.submissions.size()) + " / " + std::to_string(members.size()) + "人完成";
    EXPECT_EQ(Find(ZDetailOnlineWorkPage::kCountLabel)->GetText(), count);
    EXPECT_EQ(Find(ZDetailOnlineWorkPage::kItemName)->GetText(), demo.item.resourceName);
    EXPECT_EQ(Find(ZDetailOnlineWorkPage::kItemName)->GetToolTip(), demo.item.resourceName);
    EXPECT_EQ(Find(ZDetailOnlineWorkPage::kScoreSortButton)->GetText(), c.scoreHeader);
    EXPECT_EQ(page_->GetRows().size(), members.size());
    const bool known = c.shownAs != 300;
    // An unknown module builds its rows but lists none, and the rest of the case is skipped for
    // it.
    ASSERT_EQ(page_->GetList()->GetCount(), known ? static_cast<int>(members.size()) : 0);
    frame_testing::MainFrameTest::SaveScreenshot("detail_online_work_page_" + std::to_string(c.shownAs));
    if (!known) continue;
    EXPECT_EQ(Visible(Find(ZDetailOnlineWorkPage::kModeLabel)), c.followRead);
    if (c.followRead) {
      EXPECT_EQ(Find(ZDetailOnlineWorkPage::kModeLabel)->GetText(), FollowReadModeTitle(demo.item));
    }
    for (const char* followReadOnly : {ZDetailOnlineWorkPage::kReadCountHeader, ZDetailOnlineWorkPage::kAudioHeader,
                                       ZDetailOnlineWorkPage::kSpacer1, ZDetailOnlineWorkPage::kSpacer2})
      EXPECT_EQ(Visible(Find(followReadOnly)), c.followRead) << followReadOnly;
    EXPECT_EQ(Visible(Find(ZDetailOnlineWorkPage::kBatchUploadButton)), !c.followRead);
    // 65 for follow-read, 186 otherwise, matching the width of the rows' button cell.
    EXPECT_EQ(Find(ZDetailOnlineWorkPage::kOperationHeader)->GetFixedWidth(), c.followRead ? 65 : 186);

    // Rows: highest score first, positions from 1, the not-submitted last.
    int submitted = 0;
    for (int i = 0; i < page_->GetList()->GetCount(); ++i) {
      CDetailWorkElement* row = page_->RowAt(i);
      ASSERT_NE(row, nullptr);
      // Rows use form 10 for follow-read and 15 for every other kind, including 123 and 124.
      EXPECT_EQ(row->GetModuleId(), c.followRead ? 10 : 15);
      EXPECT_EQ(row->GetFixedHeight(), 60);
      EXPECT_EQ(row->GetPosition()->GetText(), std::to_string(i + 1));
      const StudentResultRow& line = page_->GetRows()[static_cast<std::size_t>(i)];
      EXPECT_EQ(row->GetNameLabel()->GetText(), line.name);
      EXPECT_EQ(row->GetUserData(), line.doWorkId);
      // Follow-read rows are tagged with their list index; the others with the student's id.
      EXPECT_EQ(row->GetTag(), c.followRead ? static_cast<UINT_PTR>(i) : static_cast<UINT_PTR>(line.userId));
      EXPECT_EQ(row->GetCheck()->IsVisible(), line.submitted);
      if (line.submitted) {
        ++submitted;
        // A submitted row's position must equal the number of submitted rows seen so far, so no
        // unsubmitted row comes before one.
        EXPECT_EQ(i + 1, submitted) << "submitted rows come first";
      }
      if (i > 0) {
        EXPECT_LE(line.score, page_->GetRows()[static_cast<std::size_t>(i - 1)].score);
      }
    }
    EXPECT_EQ(submitted, static_cast<int>(demo.submissions.size()));
    // Every list line must have its divider.
    EXPECT_EQ(check_test::LinesWithoutDivider(*driver_, page_->GetList(), kResultRowDivider), std::vector<int>{});
  }
}

TEST_F(ResultsPage, SortMenusChooseTheModeAndTheModeInForceFillsNothing) {
  DemoItem demo;
  ShowModule(15, demo);
  ASSERT_TRUE(Click(ZDetailOnlineWorkPage::kScoreSortButton));
  ASSERT_TRUE(Click(ZDetailOnlineWorkPage::kTimeSortButton));
  // Menu 3 sorts by score and menu 4 by submit time. Tag 0 is the first order offered in each menu
  // and tag 1 the second.
  EXPECT_EQ(opened_.menuIds, (std::vector<UINT>{3, 4}));
  ASSERT_EQ(opened_.menuItems.size(), 2u);
  EXPECT_EQ(opened_.menuItems[0], (std::vector<std::string>{"得分从高到低*", "得分从低到高"}));
  EXPECT_EQ(opened_.menuItems[1], (std::vector<std::string>{"提交时间由近到远", "提交时间由远到近"}));

  // The baseline fill count, so each later check counts only the fills a choice caused.
  const int fills = page_->GetFillCount();
  // The menu's choice as it arrives: 0xB08 to the main window.
  auto choose = [&](WPARAM menu, LPARAM tag) {
    win::SendMessage(window_->GetHWND(), WM_MENU_ITEM_CHOSEN, menu, tag);
  };
  // Mode 0, score high to low, is the page's starting mode, which is why its item carries the
  // mark.
  choose(3, 0);
  EXPECT_EQ(page_->GetFillCount(), fills) << "score high to low is in force";
  choose(3, 1);
  EXPECT_EQ(page_->GetSortMode(), 1);
  EXPECT_EQ(page_->GetFillCount(), fills + 1);
  EXPECT_FALSE(page_->RowAt(0)->GetCheck()->IsVisible()) << "low to high: the not-submitted first";
  // Choosing the mode already in force does not fill the list again.
  choose(3, 1);
  EXPECT_EQ(page_->GetFillCount(), fills + 1);
  // Menu 5, and tag 2 of menu 4, are ignored.
  choose(5, 0);
  choose(4, 2);
  EXPECT_EQ(page_->GetSortMode(), 1) << "other menus and tags are not ours";
  choose(4, 0);
  // Time modes: 2 puts the latest submission first and 3 the earliest.
  EXPECT_EQ(page_->GetSortMode(), 2);
  for (std::size_t i = 1; i < page_->GetRows().size(); ++i)
    EXPECT_GE(page_->GetRows()[i - 1].submitDate, page_->GetRows()[i].submitDate);
  choose(4, 1);
  EXPECT_EQ(page_->GetSortMode(), 3);
  for (std::size_t i = 1; i < page_->GetRows().size(); ++i)
    EXPECT_LE(page_->GetRows()[i - 1].submitDate, page_->GetRows()[i].submitDate);
  // Three fills, one for each mode change (to 1, 2 and 3); the repeated and foreign choices added
  // none.
  EXPECT_EQ(page_->GetFillCount(), fills + 3);
  EXPECT_EQ(page_->GetList()->GetCount(), static_cast<int>(page_->GetRows().size()));
}

TEST_F(ResultsPage, UploadsShowWaitingRunningAndDoneAndAreSaved) {
  DemoItem demo;
  ShowModule(15, demo);
  // The top row: the best score, in view.
  CDetailWorkElement* row = page_->RowAt(0);
  ASSERT_NE(row, nullptr);
  const std::string id = row->GetUserData();
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(row->GetUploadButton()->IsVisible());
  // The upload is held at the service so the row can be seen running before it completes.
  ASSERT_TRUE(service_.HoldNext(kListenSpeakUpload));
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(row->GetUploadButton())));
  // 1: queued by the page.
  EXPECT_EQ(row->GetUploadStateLabel()->GetText(), "等待中...");
  EXPECT_TRUE(row->GetUploadStateCell()->IsVisible());
  EXPECT_FALSE(row->GetButtonCell()->IsVisible());
  // 2: the worker uploads; the row learns it only on the UI thread.
  ASSERT_TRUE(service_.WaitUntilHeld(kListenSpeakUpload));
  // The worker's notice changes the row only once the UI thread handles it, so messages are pumped
  // until the label moves on.
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return row->GetUploadStateLabel()->GetText() != "等待中..."; }, 10000));
  EXPECT_EQ(row->GetUploadStateLabel()->GetText(), "正在上传,请稍等...");
  EXPECT_FALSE(row->GetStopUploadButton()->IsVisible());
  // 3: the service took it.
  ASSERT_TRUE(service_.Release(kListenSpeakUpload));
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return row->GetUploadButton()->GetText() == "已上传"; }, 10000));
  EXPECT_FALSE(row->GetUploadButton()->IsEnabled());
  EXPECT_TRUE(row->GetButtonCell()->IsVisible());
  EXPECT_FALSE(row->GetUploadStateCell()->IsVisible());
  const auto uploaded = std::find_if(page_->GetSubmissions().begin(), page_->GetSubmissions().end(),
                                     [&](const DoWorkRecord& r) { return r.strDoWorkId == id; });
  ASSERT_NE(uploaded, page_->GetSubmissions().end());
  // Success sets the submission's work status to 4 and its upload status to 3, and both are saved.
  EXPECT_EQ(uploaded->nWorkStatus, 4);
  EXPECT_EQ(uploaded->eUploadStatus, 3);
  DoWorkRecord saved;
  ASSERT_TRUE(saved.FromJson(LoadMyFixUpJobCorrectResult(id), GetUserObj().GetUserId()));
  EXPECT_EQ(saved.nWorkStatus, 4) << "saved in the work database";
  const std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kListenSpeakUpload);
  ASSERT_EQ(sent.size(), 1u);
  // The single request names this submission.
  EXPECT_NE(sent[0].body.find(id), std::string::npos);
  // A sort fills the list again: the row stays uploaded.
  page_->SortRows(1);
  EXPECT_EQ(page_->FindRow(id)->GetUploadButton()->GetText(), "已上传");
}

TEST_F(ResultsPage, RefusedUploadsAndEveryVideoUploadFail) {
  struct Case {
    std::int32_t module;
    bool foreignId;  // a submission id the service does not know
  };
  // Two failures: a listening-speaking submission the service refuses, and a video item, whose
  // upload always fails.
  for (const Case& c : {Case{15, true}, Case{123, false}}) {
    SCOPED_TRACE(c.module);
    DemoItem demo = FindItem(c.module);
    Complete(demo);
    if (c.foreignId) {
      // The record's id and its scores' id are changed together so they still agree.
      demo.submissions[0].strDoWorkId = "not-at-the-service";
      demo.submissions[0].AnswersContentOfTingShuoMoKao.scores.strDoWorkID = "not-at-the-service";
    }
    Collect(demo);
    Open();
    page_->ShowWork(demo.item);
    const std::string id = demo.submissions[0].strDoWorkId;
    CDetailWorkElement* row = page_->FindRow(id);
    ASSERT_NE(row, nullptr);
    // Batch upload of the ticked row.
    row->GetCheck()->SetCheck(true);
    ASSERT_TRUE(Click(ZDetailOnlineWorkPage::kBatchUploadButton));
    ASSERT_TRUE(win::PumpMessagesUntil([&] { return row->GetUploadStateLabel()->GetText() == "上传失败"; }, 10000));
    EXPECT_TRUE(row->GetButtonCell()->IsVisible());
    EXPECT_EQ(row->GetUploadButton()->GetText(), "上传");
    // A failure shows in the row, never as a toast.
    EXPECT_TRUE(opened_.toasts.empty());
    const auto kept = std::find_if(page_->GetSubmissions().begin(), page_->GetSubmissions().end(),
                                   [&](const DoWorkRecord& r) { return r.strDoWorkId == id; });
    ASSERT_NE(kept, page_->GetSubmissions().end());
    EXPECT_EQ(kept->nWorkStatus, 0) << "a failed upload leaves the submission";
  }
  // Nothing ticked: the toast.
  for (int i = 0; i < page_->GetList()->GetCount(); ++i) page_->RowAt(i)->GetCheck()->SetCheck(false);
  ASSERT_TRUE(Click(ZDetailOnlineWorkPage::kBatchUploadButton));
  EXPECT_EQ(opened_.toasts, std::vector<std::string>{"请选择学生再上传！"});
}

TEST_F(ResultsPage, ABatchCommentNamesEveryStudentAndReachesTheServiceForEachId) {
  DemoItem demo;
  ShowModule(124, demo);
  // Nothing is ticked yet, so the page shows the toast and opens no window.
  ASSERT_TRUE(Click(ZDetailOnlineWorkPage::kBatchCommentButton));
  EXPECT_EQ(opened_.toasts, std::vector<std::string>{"请选择学生再点评！"});
  EXPECT_TRUE(opened_.commentIds.empty());

  CDetailWorkElement* first = page_->RowAt(0);
  CDetailWorkElement* second = page_->RowAt(1);
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(first->GetCheck())));
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(second->GetCheck())));
  // The window sends what the teacher typed, as OK does.
  commentAnswer_ = [this](CommentsWnd& window) -> UINT {
    if (!window.Create(window_->GetHWND(), "", 0, 0)) return 0;
    auto* edit = dynamic_cast<CRichEditUI*>(window.GetPaintManager().FindControl("ui_ctrl_richedit_commentswnd_content"));
    if (!edit) return 0;
    edit->SetText("读得很好");
    const bool sent = window.Submit();
    // What OK keeps once the service took it.
    if (sent) window.m_sComment = edit->GetText();
    window.Close(sent ? 1 : 2);
    win::PumpMessages();
    return sent ? 1 : 2;
  };
  // Drops the requests already seen, so the check below counts only the batch comment's.
  service_.ForgetRequests();
  ASSERT_TRUE(Click(ZDetailOnlineWorkPage::kBatchCommentButton));
  // Every name is followed by 、, including the last.
  const std::string names = first->GetNameLabel()->GetText() + "、" + second->GetNameLabel()->GetText() + "、";
  EXPECT_EQ(opened_.commentTargets, std::vector<std::string>{names});
  const std::vector<std::string> ids = {first->GetUserData(), second->GetUserData()};
  EXPECT_EQ(opened_.commentIds, std::vector<std::vector<std::string>>{ids});
  const std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kCommentPath);
  ASSERT_EQ(sent.size(), 1u);
  // One request carries both ids, joined by a comma in row order.
  EXPECT_EQ(sent[0].params.at("doWorkIds"), ids[0] + "," + ids[1]);
  EXPECT_EQ(sent[0].params.at("content"), "读得很好");
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    // Both rows show 已点评, and the comment reaches the collected details and the work database for
    // each id.
    EXPECT_EQ(page_->FindRow(id)->GetCommentButton()->GetText(), "已点评");
    std::vector<DoWorkRecord> details;
    GetUserObj().GetWorkDetails(demo.item.workId, demo.item.versionId, details);
    const auto stored = std::find_if(details.begin(), details.end(), [&](const DoWorkRecord& r) { return r.strDoWorkId == id; });
    ASSERT_NE(stored, details.end());
    EXPECT_EQ(stored->strCommentContent, "读得很好") << "stored back into the details";
    DoWorkRecord saved;
    ASSERT_TRUE(saved.FromJson(LoadMyFixUpJobCorrectResult(id), GetUserObj().GetUserId()));
    EXPECT_EQ(saved.strCommentContent, "读得很好");
  }
}

TEST_F(ResultsPage, ACommentIsKeptWhenAnotherItemIsShownWhileItsWindowIsOpen) {
  // The other item is collected first, so the page can show it from inside the comment window.
  DemoItem other = FindItem(124);
  Complete(other);
  Collect(other);
  DemoItem demo;
  ShowModule(15, demo);
  CDetailWorkElement* row = page_->RowAt(0);
  ASSERT_NE(row, nullptr);
  const std::string id = row->GetUserData();
  ASSERT_FALSE(id.empty());
  // The teacher switches items while the window is open; the window has
  // sent the comment by the time it returns.
  commentAnswer_ = [&](CommentsWnd& window) -> UINT {
    // Switching items while the comment window is open; the comment must still go to the
    // submission it was started for.
    page_->ShowWork(other.item);
    window.m_sComment = "声音洪亮";
    return 1;
  };
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(row->GetCommentButton())));
  ASSERT_EQ(opened_.commentIds, std::vector<std::vector<std::string>>{{id}});
  // Work and version ids are compared together, as one item.
  EXPECT_EQ(page_->GetItem().workId + page_->GetItem().versionId, other.item.workId + other.item.versionId);
  std::vector<DoWorkRecord> details;
  GetUserObj().GetWorkDetails(demo.item.workId, demo.item.versionId, details);
  const auto stored = std::find_if(details.begin(), details.end(), [&](const DoWorkRecord& r) { return r.strDoWorkId == id; });
  ASSERT_NE(stored, details.end());
  EXPECT_EQ(stored->strCommentContent, "声音洪亮") << "kept in the collected details";
  DoWorkRecord saved;
  ASSERT_TRUE(saved.FromJson(LoadMyFixUpJobCorrectResult(id), GetUserObj().GetUserId()));
  EXPECT_EQ(saved.strCommentContent, "声音洪亮") << "saved with its own item";
  // Saved with its own listening-speaking module, not with the 124 item shown when the window
  // returned.
  EXPECT_EQ(saved.nModuleId, kModuleListenSpeak);
  // The item shown now is left as it was.
  for (const DoWorkRecord& record : page_->GetSubmissions()) EXPECT_TRUE(record.strCommentContent.empty());
  for (const StudentResultRow& line : page_->GetRows()) EXPECT_FALSE(line.commented) << line.name;
  for (int i = 0; i < page_->GetList()->GetCount(); ++i)
    EXPECT_NE(page_->RowAt(i)->GetCommentButton()->GetText(), "已点评");
}

TEST_F(ResultsPage, RecordingsPlayOneAfterAnotherWithTheirProgress) {
  // A synchronised fake sink makes the tones play in real time, so progress messages arrive file
  // by file without any sound device.
  ASSERT_EQ(setenv(desktop::kAudioSinkVariable, "fakesink sync=true", 1), 0);
  std::string why;
  ASSERT_TRUE(desktop::AudioPlayer::IsAvailable(&why)) << why;
  const std::string folder = testenv::MakeTempDir("recordings");
  for (int i = 0; i < 3; ++i) {
    recordings_.push_back(folder + "/" + std::to_string(i) + ".wav");
    // Three short tones, one per follow-read word that Complete fills from recordings_.
    ASSERT_TRUE(audiotest::WriteToneWav(recordings_.back(), 300));
  }
  DemoItem demo;
  ShowModule(10, demo);
  CDetailWorkElement* row = page_->RowAt(0);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->GetPlayButton()->IsVisible());
  EXPECT_EQ(row->GetAudioLabel()->GetText(), "0 / 3");

  // Added after the page's own filter, so the recorder reads the row as the page left it after
  // each message.
  PlayRecorder& recorder = recorder_;
  recorder.row = row;
  driver_->Manager().AddMessageFilter(&recorder);
  recorderAdded_ = true;
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(row->GetPlayButton())));
  EXPECT_TRUE(row->GetStopAudioButton()->IsVisible());
  EXPECT_FALSE(row->GetPlayButton()->IsVisible());
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return recorder.ended; }, 20000));
  // One step per file: 1/3 → 33, 2/3 → 66, 3/3 → 100.
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"1 / 3 33", "2 / 3 66", "3 / 3 100"}));
  EXPECT_EQ(row->GetAudioLabel()->GetText(), "0 / 3") << "the end puts the row back";
  EXPECT_TRUE(row->GetPlayButton()->IsVisible());

  // A player message of another player is not ours.
  row->ShowPlayProgress(2);
  CMidi other;
  win::SendMessage(window_->GetHWND(), CMidi::kMsgListEnded, 0, reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(row->GetAudioLabel()->GetText(), "2 / 3");
}

TEST_F(ResultsPage, AnswersChangeTheSubmissionAndAreRepliedTo) {
  DemoItem demo;
  ShowModule(15, demo);
  OpenGradewellWindow();
  const DoWorkRecord& target = demo.submissions[0];
  const std::string id = target.strDoWorkId;
  const std::string uid = std::to_string(target.nUserId);
  // The baseline fill count.
  const int fills = page_->GetFillCount();

  // Code 0 carries a single answer. The page applies it during the send and answers 0.
  EXPECT_EQ(SendCopyData(0, uid + "&1&3.5&&&q7&15&" + id), 0);
  const DoWorkRecord* changed = nullptr;
  for (const DoWorkRecord& r : page_->GetSubmissions())
    if (r.strDoWorkId == id) changed = &r;
  ASSERT_NE(changed, nullptr);
  const ListenSpeakScores& scores = changed->AnswersContentOfTingShuoMoKao.scores;
  ASSERT_EQ(scores.mapContentItem.count("q7"), 1u);
  EXPECT_FLOAT_EQ(scores.mapContentItem.at("q7").nScore, 3.5f);
  EXPECT_EQ(scores.mapContentItem.at("q7").nAssess, 1);
  // The submission is marked changed and not yet written.
  EXPECT_EQ(changed->bCorrectResultHasModify, 1);
  // q1 held 1.5: the total is 5.
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0].first, static_cast<WPARAM>(target.nUserId));
  EXPECT_EQ(replies_[0].second, std::lround(scores.fActualScore * 1000.0));
  EXPECT_EQ(replies_[0].second, 5000);
  EXPECT_EQ(page_->GetFillCount(), fills) << "a single answer does not refill the list";

  // The right student with another submission, a missing field: no reply.
  SendCopyData(0, uid + "&1&2&&&q7&15&" + id + "x");
  SendCopyData(0, "&1&2&&&q7&15&" + id);
  SendCopyData(0, uid + "&1&2&&&q7&15&");
  SendCopyData(7, uid + "&1&2&&&q7&15&" + id);
  EXPECT_EQ(replies_.size(), 1u);

  // The batch notice writes the answer file and the database, and refills.
  EXPECT_EQ(SendCopyData(1, "1&done|2&x"), 0);
  EXPECT_EQ(page_->GetFillCount(), fills) << "the notice is handled after the send";
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return page_->GetFillCount() == fills + 1; }, 5000));
  const std::string written = testenv::ReadFile(target.AnswersContentOfTingShuoMoKao.strUserAnswersJsonFile);
  ASSERT_GE(written.size(), 4u);
  // The answer file keeps four zero bytes at its end, as the collected packages' files have.
  EXPECT_EQ(written.substr(written.size() - 4), std::string(4, '\0'));
  EXPECT_NE(written.find("q7"), std::string::npos);
  DoWorkRecord saved;
  ASSERT_TRUE(saved.FromJson(LoadMyFixUpJobCorrectResult(id), GetUserObj().GetUserId()));
  EXPECT_EQ(saved.AnswersContentOfTingShuoMoKao.scores.mapContentItem.count("q7"), 1u);
  // The rebuilt row shows the total of 1.5 + 3.5 with two decimals.
  EXPECT_EQ(page_->FindRow(id)->GetScore()->GetText(), "5.00") << "rebuilt from the changed submission";
  // An empty notice does nothing.
  SendCopyData(1, "");
  win::PumpMessages();
  EXPECT_EQ(page_->GetFillCount(), fills + 1);
}

// Marks the correcting program applied and no batch committed are kept
// whatever replaces the shown submissions in the homework's tab: another
// content item, another homework, 返回. Each reaches the collected details,
// the work database and the student's answer file.
TEST_F(ResultsPage, PendingAnswersAreCommittedWhenTheTabShowsAnotherItemOrHomeworkOrGoesBack) {
  TabScene scene;
  OpenTabScene(scene);
  ASSERT_FALSE(HasFatalFailure());
  const DemoItem& demo = scene.demo;
  const DoWorkRecord& target = demo.submissions[0];
  struct Case {
    const char* what;
    const char* mark;
    std::function<void()> leave;
  } cases[] = {
      {"another item", "other-item",
       [&] {
         scene.tab->GetContentList()->SelectItem(scene.otherIndex);
         EXPECT_TRUE(Shows(demo.item.workId, demo.batch.workContents[static_cast<std::size_t>(scene.otherIndex)].versionId));
       }},
      {"another homework", "other-homework",
       [&] {
         scene.tab->ShowWork(scene.otherTarget, scene.otherBatch);
         EXPECT_TRUE(Shows(scene.otherTarget.workId, scene.otherBatch.workContents[0].versionId));
       }},
      {"返回", "back",
       [&] {
         ASSERT_TRUE(Click(ZTabOnLineWorkPage::kBackButton));
         EXPECT_FALSE(scene.tab->IsVisible());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowDemoInTab(scene);
    ASSERT_FALSE(HasFatalFailure());
    // Assess 2, score 1.25, and the case's mark as the item version, so each leave is checked by
    // its own mark.
    SendCopyData(0, std::to_string(target.nUserId) + "&2&1.25&&&" + c.mark + "&15&" + target.strDoWorkId);
    c.leave();
    // Not fatal: the cases after it run all the same.
    ExpectWritten(demo, target, c.mark);
  }
}

// Answers the correcting program sends while the page waits between
// writing what it holds and showing what comes next: in the new
// homework's members call, in the box naming a student whose answer file
// could not be written once another item shows, and in that box as the tab
// goes back. Each reaches the collected details, the work database and the
// student's answer file: the first two at once, the last with the
// program's batch notice, as the page keeps its submissions.
TEST_F(ResultsPage, AnswersSentWhileTheTabChangesOrGoesBackAreWritten) {
  constexpr char kMembersPath[] = "/v2/vestrawork/work_members";
  TabScene scene;
  OpenTabScene(scene);
  ASSERT_FALSE(HasFatalFailure());
  OpenGradewellWindow();
  std::vector<std::string> boxes;
  std::function<void()> inBox;
  // Records every box text and runs inBox once; std::exchange clears it before the call, so a
  // second box does not repeat it.
  GetCheckPageOpeners().messageBox = [&](HWND, const std::string&, const std::string& text, UINT, UINT) {
    boxes.push_back(text);
    if (inBox) std::exchange(inBox, nullptr)();
    return 1u;
  };
  const DemoItem& demo = scene.demo;
  const DoWorkRecord& target = demo.submissions[0];
  const DoWorkRecord& blocked = demo.submissions[1];
  // The box names the student by user name, or by id when the name is empty.
  const std::string blockedName = blocked.strUserName.empty() ? std::to_string(blocked.nUserId) : blocked.strUserName;
  const std::string otherVersion = demo.batch.workContents[static_cast<std::size_t>(scene.otherIndex)].versionId;
  auto answer = [](const DoWorkRecord& record, const std::string& mark) {
    return std::to_string(record.nUserId) + "&2&1.25&&&" + mark + "&15&" + record.strDoWorkId;
  };
  // The item shown and the correcting program opened on it.
  auto showDemo = [&] {
    ShowDemoInTab(scene);
    // Opens the correcting program on the target, whose answers the cases send.
    page_->OpenCorrectProgram(target.strDoWorkId);
  };
  showDemo();
  ASSERT_FALSE(HasFatalFailure());
  // A mark no commit can write: every commit from here on names its student.
  SendCopyData(0, answer(blocked, "blocked"));
  std::filesystem::remove_all(
      std::filesystem::path(blocked.AnswersContentOfTingShuoMoKao.strUserAnswersJsonFile).parent_path());

  struct Case {
    const char* what;
    const char* mark;
    std::function<void(const std::string& sent)> leave;
  } cases[] = {
      {"another homework, in its item's members call", "in-members",
       [&](const std::string& sent) {
         // Its members were never fetched: the page waits for them.
         ASSERT_TRUE(service_.HoldNext(kMembersPath));
         bool delivered = false;
         std::thread correcting([&] {
           // The answer counts as delivered only when the call was held and the page answered 0.
           // The thread releases the call whatever happened.
           delivered = service_.WaitUntilHeld(kMembersPath) && SendCopyData(0, sent) == 0;
           service_.Release(kMembersPath);
         });
         scene.tab->ShowWork(scene.otherTarget, scene.otherBatch);
         EXPECT_TRUE(Shows(scene.otherTarget.workId, scene.otherBatch.workContents[0].versionId));
         // Joined only after Shows, so the UI thread keeps pumping while the thread's send waits
         // for it.
         correcting.join();
         EXPECT_TRUE(delivered) << "the members call was not held";
       }},
      {"another item, in the box shown with it", "in-item-box",
       [&](const std::string& sent) {
         bool delivered = false;
         // Runs inside the box shown for the blocked file, after the page has moved to the other
         // item.
         inBox = [&] {
           EXPECT_EQ(page_->GetItem().versionId, otherVersion) << "told once the item shows";
           delivered = SendCopyData(0, sent) == 0;
         };
         scene.tab->GetContentList()->SelectItem(scene.otherIndex);
         EXPECT_TRUE(Shows(demo.item.workId, otherVersion));
         EXPECT_TRUE(delivered) << "no box";
       }},
      {"返回, in the box shown with it", "in-back-box",
       [&](const std::string& sent) {
         bool delivered = false;
         // Sent from inside the box that 返回 shows.
         inBox = [&] { delivered = SendCopyData(0, sent) == 0; };
         ASSERT_TRUE(Click(ZTabOnLineWorkPage::kBackButton));
         EXPECT_FALSE(scene.tab->IsVisible());
         ASSERT_TRUE(delivered) << "no box";
         const auto kept = std::find_if(page_->GetSubmissions().begin(), page_->GetSubmissions().end(),
                                        [&](const DoWorkRecord& r) { return r.strDoWorkId == target.strDoWorkId; });
         ASSERT_NE(kept, page_->GetSubmissions().end());
         EXPECT_EQ(kept->AnswersContentOfTingShuoMoKao.scores.mapContentItem.count("in-back-box"), 1u);
         // After 返回 the answer stays pending in the page's submissions.
         EXPECT_EQ(kept->bCorrectResultHasModify, 1) << "kept with the page's submissions";
         const int fills = page_->GetFillCount();
         // The batch notice makes the page commit the pending answer. It is posted, so the case
         // waits for the refill.
         SendCopyData(1, "1&done");
         EXPECT_TRUE(win::PumpMessagesUntil([&] { return page_->GetFillCount() > fills; }, 10000));
       }},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case uses the showDemo call made before the loop; each later case shows the item
    // again itself.
    if (!std::exchange(first, false)) showDemo();
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t replies = replies_.size();
    boxes.clear();
    c.leave(answer(target, c.mark));
    // Each answer gets exactly one reply, whichever wait it arrived in.
    EXPECT_EQ(replies_.size(), replies + 1) << "the answer was replied to";
    EXPECT_FALSE(boxes.empty());
    // Every box names the blocked student.
    for (const std::string& box : boxes) EXPECT_NE(box.find(blockedName), std::string::npos) << box;
    ExpectWritten(demo, target, c.mark);
  }
}

TEST_F(ResultsPage, VideoAnswersAreRepliedWithTheRateAndChangeNothing) {
  DemoItem demo;
  ShowModule(123, demo);
  OpenGradewellWindow();
  // The second submission masters two of three items, so the reply is 667.
  const DoWorkRecord& target = demo.submissions[1];  // two of three items mastered
  const std::vector<DoWorkRecord> before = page_->GetSubmissions();
  SendCopyData(0, std::to_string(target.nUserId) + "&1&3&&&v0&123&" + target.strDoWorkId);
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0].first, static_cast<WPARAM>(target.nUserId));
  EXPECT_EQ(replies_[0].second, 667);
  EXPECT_EQ(page_->GetSubmissions(), before);
}

TEST_F(ResultsPage, AWaitingUploadIsCancelledAndARunningOneIsNot) {
  DemoItem demo;
  ShowModule(15, demo);
  CDetailWorkElement* running = page_->RowAt(0);
  CDetailWorkElement* waiting = page_->RowAt(1);
  ASSERT_TRUE(service_.HoldNext(kListenSpeakUpload));
  // Held at the service, so this upload is running when the second row is queued.
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(running->GetUploadButton())));
  ASSERT_TRUE(service_.WaitUntilHeld(kListenSpeakUpload));
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(waiting->GetUploadButton())));
  driver_->Render();
  ASSERT_TRUE(waiting->GetStopUploadButton()->IsVisible());
  // A waiting upload is stopped quietly: the row returns to its buttons without a toast.
  ASSERT_TRUE(driver_->Click(frame_testing::Centre(waiting->GetStopUploadButton())));
  EXPECT_FALSE(waiting->GetUploadStateCell()->IsVisible());
  EXPECT_TRUE(waiting->GetButtonCell()->IsVisible());
  EXPECT_TRUE(opened_.toasts.empty());
  // The held one runs: it cannot be stopped, and the row stays as it is.
  page_->StopUpload(running->GetUserData());
  EXPECT_EQ(opened_.toasts, std::vector<std::string>{"取消失败！"});
  EXPECT_TRUE(running->GetUploadStateCell()->IsVisible());
  ASSERT_TRUE(service_.Release(kListenSpeakUpload));
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return running->GetUploadButton()->GetText() == "已上传"; }, 10000));
  EXPECT_EQ(service_.RequestsTo(kListenSpeakUpload).size(), 1u) << "the cancelled one never went";
  // The cancelled row still offers 上传.
  EXPECT_EQ(waiting->GetUploadButton()->GetText(), "上传");
}

TEST_F(ResultsPage, UploadNoticesFromTheWorkerReachTheRowsOnlyOnTheUiThreadInOrder) {
  DemoItem demo;
  ShowModule(15, demo);
  CDetailWorkElement* row = page_->RowAt(0);
  const std::string id = row->GetUserData();
  std::string upper = id;
  // The upper-cased id is used to check that a notice finds its row whatever the letter case.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Notices come from another thread. The join guarantees all three were sent before the UI thread
  // handled any of them.
  std::thread worker([&] {
    page_->OnUploadNotify(upper, 2, 0);
    page_->OnUploadNotify(id, 4, 0);
    page_->OnUploadNotify("no-such-row", 3, 0);
  });
  worker.join();
  EXPECT_FALSE(row->GetUploadStateCell()->IsVisible()) << "nothing before the UI thread runs";
  // The cell's first text is 上传失败. It is cleared next, so that a notice handled later shows in it.
  EXPECT_EQ(row->GetUploadStateLabel()->GetText(), "上传失败") << "the cell's first text";
  row->GetUploadStateLabel()->SetText("");
  win::PumpMessages();
  EXPECT_EQ(row->GetUploadStateLabel()->GetText(), "上传失败") << "2, then 4: the last one stands";
  EXPECT_TRUE(row->GetButtonCell()->IsVisible());
  // The failure notice marks no submission as uploaded.
  for (const DoWorkRecord& record : page_->GetSubmissions()) EXPECT_NE(record.nWorkStatus, 4) << record.strDoWorkId;

  // A done notice posted for a page that is gone meanwhile touches nothing:
  // not the page now showing the item, nor the stored result it would save
  // (a run on the freed page is AddressSanitizer's to catch).
  const std::string savedBefore = LoadMyFixUpJobCorrectResult(id);
  ZDetailOnlineWorkPage* gone = page_;
  // Sent to the page that Open is about to replace.
  std::thread late([&] { gone->OnUploadNotify(id, 3, 0); });
  late.join();
  Open();
  page_->ShowWork(demo.item);
  win::PumpMessages();
  CDetailWorkElement* live = page_->FindRow(id);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->GetUploadButton()->GetText(), "上传");
  EXPECT_TRUE(live->GetUploadButton()->IsEnabled());
  EXPECT_FALSE(live->GetUploadStateCell()->IsVisible());
  for (const DoWorkRecord& record : page_->GetSubmissions()) EXPECT_NE(record.nWorkStatus, 4) << record.strDoWorkId;
  EXPECT_EQ(LoadMyFixUpJobCorrectResult(id), savedBefore);
}

TEST_F(ResultsPage, OfflineTheBatchButtonsHideAndTheRowsCannotCommentOrUpload) {
  DemoItem demo = FindItem(15);
  Complete(demo);
  Collect(demo);
  // The members are fetched online first, so the user object can supply them while offline.
  ASSERT_FALSE(Members(demo.item).empty());  // kept by the user object
  GetUserObj().SetOfflineFlag(1);
  Open();
  page_->ShowWork(demo.item);
  driver_->Render();
  // The flag is reset only after the page was built offline; the checks then read what was built.
  GetUserObj().SetOfflineFlag(0);
  EXPECT_FALSE(Visible(Find(ZDetailOnlineWorkPage::kBatchUploadButton)));
  EXPECT_FALSE(Visible(Find(ZDetailOnlineWorkPage::kBatchCommentButton)));
  ASSERT_GT(page_->GetList()->GetCount(), 0);
  CDetailWorkElement* row = page_->RowAt(0);
  EXPECT_FALSE(row->GetCommentButton()->IsEnabled());
  EXPECT_FALSE(row->GetUploadButton()->IsEnabled());
  // Exporting stays available offline.
  EXPECT_TRUE(Visible(Find(ZDetailOnlineWorkPage::kExportButton)));
}

TEST_F(ResultsPage, ExportWritesTheRowsOfTheShownItemForTheTabsTarget) {
  DemoItem demo = FindItem(10);
  Complete(demo);
  Collect(demo);
  // The tab page's target button beside the page, as the tab holds it.
  OpenWithPage(
      [this] {
        auto* tab = new ZVerticalBox;
        auto* target = new CButtonUI;
        // The page reads the target's text from a button with this name placed beside it in the
        // same box, as the tab page holds it.
        target->SetName(ZDetailOnlineWorkPage::kTargetButton);
        target->SetText("三年级(1)班");
        target->SetFixedHeight(20);
        tab->Add(target);
        page_ = new ZDetailOnlineWorkPage;
        tab->Add(page_);
        return tab;
      },
      1);
  page_->ShowWork(demo.item);
  driver_->Render();
  const std::string path = testenv::MakeTempDir("export") + "/scores.xls";
  {
    // The file dialog is scripted to choose the path; leaving the scope ends the script.
    desktop::FileDialogScript script({desktop::FileDialogAnswer::Choose(path)});
    ASSERT_TRUE(Click(ZDetailOnlineWorkPage::kExportButton));
    EXPECT_EQ(script.Requests().size(), 1u);
  }
  EXPECT_EQ(opened_.toasts, std::vector<std::string>{"导出Excel成功"});
  // Each cell reads back as an array; index 2 holds its kind and index 3 its value.
  const Json::Value all = xls_test::ReadWithPython("cells", {path});
  ASSERT_TRUE(all.isObject() && all[path]["sheets"].size() == 1u) << all.toStyledString();
  const Json::Value& sheet = all[path]["sheets"][0];
  EXPECT_EQ(sheet["name"].asString(), demo.item.resourceName);
  std::vector<std::string> texts;
  for (const Json::Value& cell : sheet["cells"])
    if (cell[2].asString() == "text") texts.push_back(cell[3].asString());
  ASSERT_FALSE(texts.empty());
  // The first text cell is the brand, then the item's name, then the target button's text.
  EXPECT_EQ(texts[0], CProjectModuleController::GetInstance()->brandname + demo.item.resourceName + "三年级(1)班");
  for (const StudentResultRow& row : page_->GetRows())
    EXPECT_NE(std::find(texts.begin(), texts.end(), row.name), texts.end()) << row.name;
}

// The real correcting program, started on the check file the page writes
// and driven by its script: the item marked there changes in the page's
// submission, and the program logs the total the page answered.
TEST_F(ResultsPage, TheCorrectingProgramMarksAnItemAndLogsThePagesReply) {
  DemoItem demo = FindItem(15);
  Complete(demo);
  // The students' packages as a collection unpacks them.
  for (DoWorkRecord& record : demo.submissions) {
    const std::string res = testenv::MakeTempDir("package") + "/Res";
    ASSERT_TRUE(std::filesystem::create_directories(res));
    ListenSpeakContent& content = record.AnswersContentOfTingShuoMoKao;
    content.strMediaDir = res;
    content.strUserAnswersJsonFile = res + "/userAnswer.json";
    content.strRefAnswerJsonFile = res + "/refAnswer.json";
    // main.json names the module and the answer files of each package.
    testenv::WriteFile(res + "/main.json", R"({"moduleId":15,"userAnswer":"userAnswer.json","refAnswer":"refAnswer.json"})");
    testenv::WriteFile(content.strUserAnswersJsonFile,
                       std::string(R"([{"versionId":"q7","score":0,"assess":3,"answers":[{"answerType":1,"content":"My name's Amy."}]}])") +
                           std::string(4, '\0'));
    testenv::WriteFile(content.strRefAnswerJsonFile,
                       R"([{"versionId":"q7","score":4,"answers":[{"answerType":1,"content":"My name's Amy."}]}])");
  }
  Collect(demo);
  Open();
  // The program finds the main frame by its class and empty title.
  ASSERT_TRUE(win::SetWindowText(window_->GetHWND(), ""));
  page_->ShowWork(demo.item);
  const DoWorkRecord& marked = demo.submissions[0];
  std::vector<DoWorkRecord> submissions = page_->GetSubmissions();
  // The check file the page writes for the marked submission; the program is started on it.
  const std::string check = BuildCheckFile(submissions, marked.strDoWorkId, demo.item);
  ASSERT_FALSE(check.empty());

  const std::string folder = testenv::MakeTempDir("gradewell");
  const std::string log = folder + "/gradewell.log";
  // The script picks the marked student, sets assess 1 and score 3.5 on q7, and quits.
  testenv::WriteFile(folder + "/script.txt", "student " + std::to_string(marked.nUserId) +
                                                 "\nitem q7\nassess 1\nscore 3.5\nquit\n");
  win::StartOptions options;
  // The program logs to this file and plays through a fake sink; the sanitizer settings are passed
  // on to the child.
  options.environment = {{"BRELO_GRADEWELL_LOG", log}, {"BRELO_AUDIO_SINK", "fakesink"}};
  for (auto& variable : testenv::ChildSanitizerEnvironment()) options.environment.push_back(variable);
  win::Process process = win::Process::Start(
      {testenv::BuildPath(GRADEWELL_PROGRAM), "paramfile=" + check,
       "projname=" + CProjectModuleController::GetInstance()->projectname, "correcttype=0", "--script",
       folder + "/script.txt"},
      options);
  ASSERT_TRUE(process.IsValid());
  // The page answers while the program waits in its send: the UI thread runs.
  const bool ended = win::PumpMessagesUntil([&] { return process.Wait(0) == WAIT_OBJECT_0; }, 60000);
  // Terminated on timeout so a hung program does not outlive the case.
  if (!ended) process.Terminate(4);
  ASSERT_TRUE(ended);
  EXPECT_EQ(process.ExitCode(), 0);

  const DoWorkRecord* changed = nullptr;
  for (const DoWorkRecord& r : page_->GetSubmissions())
    if (r.strDoWorkId == marked.strDoWorkId) changed = &r;
  ASSERT_NE(changed, nullptr);
  const ListenSpeakScores& scores = changed->AnswersContentOfTingShuoMoKao.scores;
  ASSERT_EQ(scores.mapContentItem.count("q7"), 1u) << testenv::ReadFile(log);
  EXPECT_FLOAT_EQ(scores.mapContentItem.at("q7").nScore, 3.5f);
  EXPECT_EQ(scores.mapContentItem.at("q7").nAssess, 1);
  // q1 held 1.5 before: the page's total is 5, answered as 5000.
  const std::string logged = testenv::ReadFile(log);
  // The program logs each score it received as the student's id followed by the value.
  const std::string reply = "score " + std::to_string(marked.nUserId) + " 5000";
  EXPECT_NE(logged.find(reply), std::string::npos) << logged;
}

}  // namespace
