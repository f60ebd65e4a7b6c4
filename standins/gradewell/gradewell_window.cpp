/*
 * Builds and drives the marking window. BuildTree lays out a title bar, three panels (students,
 * items, and the chosen item with its reference, answer, recording buttons, score edit and four
 * assess options) and a status line, and InitWindow attaches that tree and fills it from the
 * MarkingSession. List notifications lead to ShowStudent and ShowItem, which read session_ into
 * the controls while showing_ is set so the controls' own notifications are ignored. SaveScore,
 * ChooseAssess and PressFinish ask the session for an Outgoing record, refresh the rows and total,
 * and pass the record to Deliver. One timer runs script commands through those same methods, and
 * another polls the audio player.
 */
#include "standins/gradewell/gradewell_window.h"

#include <cstdio>

#include "platform/desktop/audio_player.h"
#include "platform/win/clock.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"

namespace gradewell {

namespace {

// Size at creation; InitWindow allows shrinking only down to 860 by 560.
constexpr int kWidth = 1060;
constexpr int kHeight = 680;
// Also the height of the caption rect set in InitWindow, so the draggable area is exactly the
// green bar.
constexpr int kBarHeight = 52;
constexpr char kFontName[] = "微软雅黑";

// Palette for the builders below; kGreen also fills the selected assess option and kRed colours a
// status that reports a problem.
constexpr DWORD kGreen = 0xFF1E9E6A;
constexpr DWORD kGreenDark = 0xFF15855A;
constexpr DWORD kPage = 0xFFF2F4F7;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kLine = 0xFFDADFE5;
constexpr DWORD kText = 0xFF1F2933;
constexpr DWORD kGrey = 0xFF7B8794;
constexpr DWORD kSelected = 0xFFDFF3EA;
constexpr DWORD kHot = 0xFFF0F7F3;
constexpr DWORD kRed = 0xFFC0392B;

// Timer ids that HandleMessage tells apart: the script timer runs one step every 40 ms, and the
// player timer checks every 100 ms whether a recording has ended.
constexpr UINT_PTR kScriptTimer = 71;
constexpr UINT_PTR kPlayerTimer = 72;
constexpr UINT kScriptStepMs = 40;
constexpr UINT kPlayerPollMs = 100;
// A step that waits (a recording to end, the window to show) gives up then.
constexpr std::uint64_t kStepPatienceMs = 20000;

// Fonts added in InitWindow, in this order.
enum Font { kFontNormal = 0, kFontBold, kFontTitle, kFontSmall };

// Names for assess values 1 to 4, indexed by value minus one; BuildTree names the options assess1
// to assess4 in the same order.
const char* const kAssessNames[4] = {"正确", "错误", "部分正确", "其他"};

// A zero colour leaves the label's text colour unset, so it keeps whatever the paint manager's
// default is.
CLabelUI* Label(const std::string& name, const std::string& text, int font, DWORD color = 0) {
  auto* label = new CLabelUI;
  label->SetName(name);
  label->SetText(text);
  label->SetFont(font);
  if (color) label->SetTextColor(color);
  return label;
}

CLabelUI* Heading(const std::string& text, int height = 28) {
  CLabelUI* label = Label("", text, kFontBold, kText);
  label->SetFixedHeight(height);
  return label;
}

// Top-left, word-wrapped text for the longer reference and answer texts.
CLabelUI* Paragraph(const std::string& name) {
  CLabelUI* label = Label(name, "", kFontNormal, kText);
  label->SetTextStyle(DT_LEFT | DT_TOP | DT_WORDBREAK);
  return label;
}

// The hot text colour equals the normal one, so hovering does not change the button's text colour.
CButtonUI* Button(const std::string& name, const std::string& text, int width, DWORD bk, DWORD color) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFixedWidth(width);
  button->SetFixedHeight(32);
  button->SetBkColor(bk);
  button->SetTextColor(color);
  button->SetHotTextColor(color);
  button->SetBorderRound({6, 6});
  button->SetFont(kFontBold);
  return button;
}

// A row of inputs behind a bold caption, the captions of all rows aligned.
CHorizontalLayoutUI* FieldRow(const std::string& caption) {
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(40);
  row->SetChildPadding(8);
  row->SetInset({0, 4, 0, 4});
  CLabelUI* label = Label("", caption, kFontBold, kText);
  label->SetFixedWidth(36);
  row->Add(label);
  return row;
}

// A width of 0 leaves the width free, so the detail panel takes whatever the two fixed 230-wide
// panels leave over.
CVerticalLayoutUI* Panel(int width) {
  auto* panel = new CVerticalLayoutUI;
  if (width) panel->SetFixedWidth(width);
  panel->SetBkColor(kWhite);
  panel->SetBorderColor(kLine);
  panel->SetBorderSize(1);
  panel->SetInset({14, 10, 14, 12});
  panel->SetChildPadding(6);
  return panel;
}

CListUI* List(const std::string& name) {
  auto* list = new CListUI;
  list->SetName(name);
  list->SetItemFont(kFontNormal);
  list->SetItemTextColor(kText);
  list->SetItemTextPadding({8, 0, 8, 0});
  list->SetSelectedItemBkColor(kSelected);
  list->SetSelectedItemTextColor(kText);
  list->SetHotItemBkColor(kHot);
  list->SetItemLineColor(kLine);
  list->EnableScrollBar(true, false);
  // Rows carry one text each, set by RefreshStudentRow or RefreshItemRow.
  if (list->GetHeader()) list->GetHeader()->SetVisible(false);  // rows only: no columns to name
  return list;
}

// A video item shows mastery and view counts. Any other item gets one bullet line per answer part:
// the word, with a running recording number when it has an audio url; otherwise a numbered
// recording when the content names a sound file; otherwise the typed content, or a placeholder
// when empty. A scored part then gets its score appended. Example: parts "cat" with an audio url
// and "dog" without one give "· cat（录音 1）" and "· dog".
std::string AnswerText(const AnswerItem& item) {
  if (item.video) {
    std::string text = std::string("掌握情况：") + (item.masteredStatus == 1 ? "已掌握" : "未掌握") +
                       "\n观看次数：" + std::to_string(item.learnCount);
    for (const LearnRecord& record : item.learnRecords)
      text += "\n  · 第" + std::to_string(record.type) + "类学习 " + std::to_string(record.count) + " 次";
    return text;
  }
  std::string text;
  int recording = 0;
  for (const AnswerPart& part : item.answers) {
    std::string line;
    if (!part.word.empty()) {
      line = part.word + (part.audioUrl.empty() ? "" : "（录音 " + std::to_string(++recording) + "）");
    } else if (IsSoundFile(part.content)) {
      line = "录音 " + std::to_string(++recording);
    } else {
      line = part.content.empty() ? "（未作答）" : part.content;
    }
    if (part.scored) line += "   " + FormatScore(part.score) + "分";
    text += (text.empty() ? "· " : "\n· ") + line;
  }
  // An item without parts shows a placeholder instead of an empty panel.
  return text.empty() ? "（没有作答）" : text;
}

}  // namespace

// A non-empty loadError makes InitWindow show it in place of the item, and the session may then be
// empty.
GradewellWindow::GradewellWindow(MarkingSession session, std::string loadError, WindowOptions options)
    : session_(std::move(session)), loadError_(std::move(loadError)), options_(std::move(options)) {}

GradewellWindow::~GradewellWindow() = default;

bool GradewellWindow::Open() {
  // Created at 0,0 and then centred; a popup without a system frame, so the caption rect is the
  // only place to drag it.
  if (!Create(nullptr, "批改作业", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, kWidth, kHeight)) return false;
  CenterWindow();
  ShowWindow(true, true);
  return true;
}

// Gives null for an unknown name, and every caller casts the result and uses it without checking,
// so each name passed must be one that BuildTree creates.
CControlUI* GradewellWindow::Find(const std::string& name) { return m_PaintManager.FindControl(name); }

// ---- Building ---------------------------------------------------------------------

CControlUI* GradewellWindow::BuildTree() {
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(kPage);
  root->SetBorderColor(kGreenDark);
  root->SetBorderSize(1);

  auto* bar = new CHorizontalLayoutUI;
  bar->SetFixedHeight(kBarHeight);
  bar->SetBkColor(kGreen);
  bar->SetInset({18, 10, 10, 10});
  bar->SetChildPadding(10);
  // The title names the first student's checked resource; an empty session or an empty resource
  // gives the plain title.
  std::string resource = session_.Students().empty() ? "" : session_.Students().front().entry.checkedResource;
  CLabelUI* title = Label("titleText", resource.empty() ? "批改作业" : "批改作业 — " + resource, kFontTitle, kWhite);
  bar->Add(title);
  // Enabled or disabled later by FillStudents, depending on whether Finish would produce a notice.
  bar->Add(Button("finishBtn", "完成", 96, kWhite, kGreenDark));
  CButtonUI* minimize = Button("minbtn", "—", 36, kGreen, kWhite);
  minimize->SetToolTip("最小化");
  bar->Add(minimize);
  CButtonUI* close = Button("closebtn", "✕", 36, kGreen, kWhite);
  close->SetToolTip("关闭");
  bar->Add(close);
  root->Add(bar);

  auto* body = new CHorizontalLayoutUI;
  body->SetInset({12, 12, 12, 8});
  body->SetChildPadding(12);

  CVerticalLayoutUI* students = Panel(230);
  students->Add(Label("studentsTitle", "学生", kFontBold, kText));
  // Index 0 is the title label just added; the list below it takes the rest of the height.
  students->GetItemAt(0)->SetFixedHeight(28);
  students->Add(List("studentList"));
  body->Add(students);

  CVerticalLayoutUI* items = Panel(230);
  items->Add(Label("itemsTitle", "题目", kFontBold, kText));
  items->GetItemAt(0)->SetFixedHeight(28);
  items->Add(List("itemList"));
  body->Add(items);

  CVerticalLayoutUI* detail = Panel(0);
  detail->SetInset({18, 12, 18, 14});
  CLabelUI* itemTitle = Label("itemTitle", "", kFontTitle, kText);
  itemTitle->SetFixedHeight(34);
  detail->Add(itemTitle);
  detail->Add(Heading("参考答案"));
  CLabelUI* reference = Paragraph("referenceText");
  reference->SetFixedHeight(120);
  detail->Add(reference);
  detail->Add(Heading("学生作答"));
  CLabelUI* answer = Paragraph("answerText");
  answer->SetMinHeight(80);
  detail->Add(answer);
  // Stays empty here; ShowItem rebuilds its buttons for each item shown.
  auto* recordings = new CHorizontalLayoutUI;
  recordings->SetName("recordings");
  recordings->SetFixedHeight(32);
  recordings->SetChildPadding(8);
  detail->Add(recordings);
  CLabelUI* playStatus = Label("playStatus", "", kFontSmall, kGrey);
  playStatus->SetFixedHeight(22);
  detail->Add(playStatus);

  CHorizontalLayoutUI* marking = FieldRow("得分");
  auto* edit = new CEditUI;
  edit->SetName("scoreEdit");
  edit->SetFixedWidth(90);
  edit->SetBkColor(kWhite);
  edit->SetBorderColor(kLine);
  edit->SetFocusBorderColor(kGreen);
  edit->SetBorderSize(1);
  edit->SetTextPadding({6, 0, 6, 0});
  edit->SetMaxChar(8);
  edit->SetPromptText("分数");
  marking->Add(edit);
  marking->Add(Button("saveScoreBtn", "保存分数", 88, kGreen, kWhite));
  detail->Add(marking);
  CHorizontalLayoutUI* assessRow = FieldRow("评价");
  // Options named assess1 to assess4 in one group, so selecting one deselects the others; the
  // third name is the longest, hence the wider 84.
  for (int i = 0; i < 4; ++i) {
    auto* option = new COptionUI;
    option->SetName("assess" + std::to_string(i + 1));
    option->SetGroup("assess");
    option->SetText(kAssessNames[i]);
    option->SetFixedWidth(i == 2 ? 84 : 60);
    option->SetFixedHeight(30);
    option->SetBkColor(kPage);
    option->SetBorderColor(kLine);
    option->SetBorderSize(1);
    option->SetBorderRound({6, 6});
    option->SetTextColor(kText);
    option->SetSelectedTextColor(kWhite);
    option->SetFont(kFontNormal);
    assessRow->Add(option);
  }
  detail->Add(assessRow);
  CLabelUI* note = Label("markingNote", "", kFontSmall, kGrey);
  note->SetFixedHeight(22);
  detail->Add(note);
  body->Add(detail);
  root->Add(body);

  auto* status = new CHorizontalLayoutUI;
  status->SetFixedHeight(38);
  status->SetInset({18, 0, 18, 6});
  status->Add(Label("statusText", "", kFontNormal, kGrey));
  CLabelUI* total = Label("totalText", "", kFontTitle, kGreenDark);
  total->SetFixedWidth(260);
  total->SetTextStyle(DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  status->Add(total);
  root->Add(status);
  return root;
}

void GradewellWindow::InitWindow() {
  m_PaintManager.SetDefaultFont(kFontName, 14, false, false, false);
  m_PaintManager.SetDefaultFontColor(kText);
  // The order of these AddFont calls fixes the indexes the Font enum uses: normal 0, bold 1, title
  // 2, small 3.
  m_PaintManager.AddFont(kFontName, 14, false, false, false);
  m_PaintManager.AddFont(kFontName, 14, true, false, false);
  m_PaintManager.AddFont(kFontName, 17, true, false, false);
  m_PaintManager.AddFont(kFontName, 12, false, false, false);
  m_PaintManager.SetCaptionRect({0, 0, 0, kBarHeight});
  m_PaintManager.SetMinInfo(860, 560);
  // The tree must be attached before FillStudents, because everything after it finds controls by
  // name in the paint manager.
  m_PaintManager.AttachDialog(BuildTree());
  FillStudents();
  // The load error goes into the status line and into the detail panel, where ShowItem leaves it
  // while loadError_ is set.
  if (!loadError_.empty()) {
    SetStatus(loadError_, true);
    static_cast<CLabelUI*>(Find("itemTitle"))->SetText("无法打开这次批改");
    static_cast<CLabelUI*>(Find("referenceText"))->SetText(loadError_);
  }
  // FirstCurrent gives 0 when the teacher program chose nobody, so the first row is shown; an
  // empty session shows nothing.
  ShowStudent(session_.Students().empty() ? -1 : session_.FirstCurrent());
}

// ---- Showing ----------------------------------------------------------------------

void GradewellWindow::FillStudents() {
  // Rows are added blank and then given their text, since RefreshStudentRow finds its row by index
  // in the list.
  auto* list = static_cast<CListUI*>(Find("studentList"));
  list->RemoveAll();
  for (std::size_t i = 0; i < session_.Students().size(); ++i) {
    auto* row = new CListLabelElementUI;
    row->SetFixedHeight(36);
    list->Add(row);
    RefreshStudentRow(static_cast<int>(i));
  }
  static_cast<CLabelUI*>(Find("studentsTitle"))
      ->SetText("学生（" + std::to_string(session_.Students().size()) + "）");
  std::string error;
  // Finish is const and its notice is dropped here: it only decides whether the finish button can
  // be pressed.
  Find("finishBtn")->SetEnabled(session_.Finish(error).has_value());
}

// The score shown, in order of precedence: the total the teacher program confirmed, the local sum
// once the student was changed here, the written score when it parses, a dash when it is empty, or
// else the written text as it is. Example: unchanged, with a written score of "85", it shows
// FormatScore(85) followed by "分".
void GradewellWindow::RefreshStudentRow(int index) {
  auto* list = static_cast<CListUI*>(Find("studentList"));
  CControlUI* row = list->GetItemAt(index);
  if (!row) return;
  const StudentWork& work = session_.Students()[static_cast<std::size_t>(index)];
  std::string name = work.entry.userName.empty() ? std::to_string(work.entry.userId) : work.entry.userName;
  double written = 0;
  std::string score = work.confirmedTotal ? FormatScore(*work.confirmedTotal)
                      : work.changed      ? FormatScore(session_.Total(index))
                      : ParseScoreText(work.entry.score, written) ? FormatScore(written)
                      : work.entry.score.empty()                  ? "—"
                                                                  : work.entry.score;
  // Read-only students are tagged; a tick shows a student changed in this session.
  std::string mark = !session_.CanMark(index) ? "  （只读）" : work.changed ? "  ✓" : "";
  row->SetText(name + "    " + score + "分" + mark);
}

// Does nothing before a student is chosen, since the items read belong to student_.
void GradewellWindow::RefreshItemRow(int index) {
  auto* list = static_cast<CListUI*>(Find("itemList"));
  CControlUI* row = list->GetItemAt(index);
  if (!row || student_ < 0) return;
  const AnswerItem& item = session_.Students()[static_cast<std::size_t>(student_)].items[static_cast<std::size_t>(index)];
  // A video item has no score to show, so its mastery stands in its place.
  std::string right = item.video ? (item.masteredStatus == 1 ? "已掌握" : "未掌握") : FormatScore(item.score) + "分";
  row->SetText(std::to_string(index + 1) + ".  " + item.versionId + "    " + right);
}

// Follows the same precedence as the student's row, but shows nothing rather than a dash when
// there is no written score; a local sum not yet answered by the teacher program is tagged as
// unconfirmed.
void GradewellWindow::RefreshTotal() {
  auto* total = static_cast<CLabelUI*>(Find("totalText"));
  if (student_ < 0) {
    total->SetText("");
    return;
  }
  const StudentWork& work = session_.Students()[static_cast<std::size_t>(student_)];
  if (work.confirmedTotal)
    total->SetText("总分：" + FormatScore(*work.confirmedTotal));
  else if (work.changed)
    total->SetText("总分：" + FormatScore(session_.Total(student_)) + "（未确认）");
  else
  {
    double written = 0;
    total->SetText(work.entry.score.empty()                      ? ""
                   : ParseScoreText(work.entry.score, written) ? "总分：" + FormatScore(written)
                                                               : "总分：" + work.entry.score);
  }
}

void GradewellWindow::ShowStudent(int index) {
  // Set while the lists are filled and selected, so Notify ignores the selection events this
  // causes instead of calling back in here.
  showing_ = true;
  student_ = index;
  auto* students = static_cast<CListUI*>(Find("studentList"));
  if (index >= 0 && students->GetCurSel() != index) students->SelectItem(index);
  auto* items = static_cast<CListUI*>(Find("itemList"));
  items->RemoveAll();
  if (index >= 0) {
    const StudentWork& work = session_.Students()[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < work.items.size(); ++i) {
      auto* row = new CListLabelElementUI;
      row->SetFixedHeight(34);
      items->Add(row);
      RefreshItemRow(static_cast<int>(i));
    }
    static_cast<CLabelUI*>(Find("itemsTitle"))->SetText("题目（" + std::to_string(work.items.size()) + "）");
    std::string note;
    // The read-only correcting type is checked first, so its note wins even for work that allows
    // marking.
    if (session_.CorrectType() == kReadOnlyCorrectType)
      note = "只读模式：只能查看作答，不能批改";
    else if (!work.entry.allowMarking)
      note = "这份作业已经批改提交，或程序在U盘上运行：只能查看";
    static_cast<CLabelUI*>(Find("markingNote"))->SetText(note);
    if (!work.answerError.empty()) SetStatus(work.answerError, true);
  }
  // Cleared before ShowItem, which sets and clears showing_ itself.
  showing_ = false;
  // Shows the student's first item, or an empty panel when the student has no items or none is
  // chosen.
  ShowItem(index >= 0 && !session_.Students()[static_cast<std::size_t>(index)].items.empty() ? 0 : -1);
  RefreshTotal();
}

// The reference text comes from the reference error when there is one, otherwise from the part
// matching the item's version id, otherwise from the whole reference, or a placeholder when even
// that has no lines. Student recordings come first and are kept even without a local path, getting
// a disabled button; reference recordings are kept only with a local path to a sound file.
void GradewellWindow::ShowItem(int index) {
  showing_ = true;
  item_ = index;
  auto* items = static_cast<CListUI*>(Find("itemList"));
  if (index >= 0 && items->GetCurSel() != index) items->SelectItem(index);
  auto* title = static_cast<CLabelUI*>(Find("itemTitle"));
  auto* reference = static_cast<CLabelUI*>(Find("referenceText"));
  auto* answer = static_cast<CLabelUI*>(Find("answerText"));
  auto* edit = static_cast<CEditUI*>(Find("scoreEdit"));
  auto* recordings = static_cast<CHorizontalLayoutUI*>(Find("recordings"));
  recordings->RemoveAll();
  recordings_.clear();
  // Computed before the controls are filled, and applied to the inputs at the end for both
  // branches.
  const bool markable = student_ >= 0 && index >= 0 && session_.CanMark(student_);
  if (student_ >= 0 && index >= 0) {
    const StudentWork& work = session_.Students()[static_cast<std::size_t>(student_)];
    const AnswerItem& item = work.items[static_cast<std::size_t>(index)];
    title->SetText("第" + std::to_string(index + 1) + "题  " + item.versionId);
    std::string refText;
    std::vector<std::string> refMedia;
    if (!work.referenceError.empty()) {
      refText = work.referenceError;
    } else if (auto part = work.reference.byVersion.find(item.versionId); part != work.reference.byVersion.end()) {
      for (const std::string& line : part->second.lines) refText += (refText.empty() ? "" : "\n") + line;
      refMedia = part->second.media;
    } else {
      for (const std::string& line : work.reference.whole.lines) refText += (refText.empty() ? "" : "\n") + line;
      if (refText.empty()) refText = "（没有参考答案）";
    }
    reference->SetText(refText);
    answer->SetText(AnswerText(item));
    for (const AnswerPart& part : item.answers) {
      std::string name = !part.audioUrl.empty() ? part.audioUrl : IsSoundFile(part.content) ? part.content : "";
      if (name.empty()) continue;
      // The label numbers follow the buttons' order; Play's n is the index in recordings_ plus
      // one, and the buttons are named play1, play2 and so on.
      recordings_.push_back({"▶ 录音 " + std::to_string(recordings_.size() + 1), LocalMediaPath(name, work.entry.mediaDir)});
    }
    int refCount = 0;
    for (const std::string& address : refMedia) {
      std::string path = LocalMediaPath(address, work.entry.mediaDir);
      if (path.empty() || !IsSoundFile(path)) continue;
      recordings_.push_back({"▶ 参考录音 " + std::to_string(++refCount), path});
    }
    for (std::size_t i = 0; i < recordings_.size(); ++i) {
      CButtonUI* button = Button("play" + std::to_string(i + 1), recordings_[i].label,
                                 recordings_[i].label.size() > 14 ? 112 : 84, kPage, kGreenDark);
      button->SetBorderColor(kLine);
      button->SetBorderSize(1);
      button->SetFont(kFontNormal);
      if (recordings_[i].path.empty()) {
        button->SetEnabled(false);
        button->SetToolTip("录音不在本机");
      }
      recordings->Add(button);
    }
    // A video item has no score, so the edit stays empty.
    edit->SetText(item.video ? "" : FormatScore(item.score));
    // Selects the stored assess value; a value outside 1 to 4 leaves every option clear.
    for (int i = 1; i <= 4; ++i) static_cast<COptionUI*>(Find("assess" + std::to_string(i)))->Selected(item.assess == i);
  } else {
    // With a load error, the title and reference set in InitWindow stay in place.
    if (loadError_.empty()) {
      title->SetText(student_ >= 0 ? "这位学生没有题目" : "");
      reference->SetText("");
    }
    answer->SetText("");
    edit->SetText("");
    for (int i = 1; i <= 4; ++i) static_cast<COptionUI*>(Find("assess" + std::to_string(i)))->Selected(false);
  }
  edit->SetEnabled(markable);
  Find("saveScoreBtn")->SetEnabled(markable);
  for (int i = 1; i <= 4; ++i) {
    auto* option = static_cast<COptionUI*>(Find("assess" + std::to_string(i)));
    option->SetEnabled(markable);
    // The option's fill follows its selection, so the selected one turns green and the others keep
    // the page colour.
    option->SetBkColor(option->IsSelected() ? kGreen : kPage);
  }
  static_cast<CLabelUI*>(Find("playStatus"))->SetText(recordings_.empty() ? "" : "点按钮播放录音");
  showing_ = false;
}

void GradewellWindow::SetStatus(const std::string& text, bool problem) {
  auto* status = static_cast<CLabelUI*>(Find("statusText"));
  status->SetText(text);
  status->SetTextColor(problem ? kRed : kGrey);
}

// ---- What the teacher does ----------------------------------------------------------

bool GradewellWindow::ChooseStudent(std::int64_t userId, std::string& error) {
  // Selecting the row goes through Notify to ShowStudent; success is judged by student_, which
  // only ShowStudent sets.
  int index = session_.IndexOfUser(userId);
  if (index < 0) {
    error = "没有学生 " + std::to_string(userId);
    return false;
  }
  static_cast<CListUI*>(Find("studentList"))->SelectItem(index);  // as a click on the row
  return student_ == index;
}

// Takes the first item with this version id; as with students, success is read back from item_,
// which ShowItem sets.
bool GradewellWindow::ChooseItem(const std::string& versionId, std::string& error) {
  if (student_ < 0) {
    error = "没有选中学生";
    return false;
  }
  const auto& items = session_.Students()[static_cast<std::size_t>(student_)].items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].versionId != versionId) continue;
    static_cast<CListUI*>(Find("itemList"))->SelectItem(static_cast<int>(i));
    return item_ == static_cast<int>(i);
  }
  error = "没有题目 " + versionId;
  return false;
}

// The text is logged before sending, so the log keeps it even when delivery fails; a missing send
// callback counts as a failed delivery.
void GradewellWindow::Deliver(const Outgoing& out, const std::string& what) {
  if (options_.log) options_.log("send " + std::to_string(out.wParam) + " " + out.text);
  if (options_.send && options_.send(out))
    SetStatus("已送到作业系统：" + what);
  else
    SetStatus("没有找到作业系统的窗口，" + what + "没有送达", true);
}

// The edit is given the text first so that a call from a script shows what was saved, just as a
// typed score does. SetScore validates it; on success the item row, the student's row (tick and
// local sum) and the total are refreshed, and the status names the score as stored.
bool GradewellWindow::SaveScore(const std::string& text, std::string& error) {
  auto* edit = static_cast<CEditUI*>(Find("scoreEdit"));
  if (edit->GetText() != text) edit->SetText(text);
  std::optional<Outgoing> out = session_.SetScore(student_, item_, text, error);
  if (!out) {
    SetStatus(error, true);
    return false;
  }
  RefreshItemRow(item_);
  RefreshStudentRow(student_);
  RefreshTotal();
  Deliver(*out, "第" + std::to_string(item_ + 1) + "题 " + FormatScore(session_.Students()[static_cast<std::size_t>(student_)].items[static_cast<std::size_t>(item_)].score) + "分");
  return true;
}

bool GradewellWindow::ChooseAssess(int assess, std::string& error) {
  std::optional<Outgoing> out = session_.SetAssess(student_, item_, assess, error);
  if (!out) {
    SetStatus(error, true);
    // A click has already moved the selection, so a refused assess restores the options to the
    // stored value.
    ShowItem(item_);  // the options show what is stored
    return false;
  }
  // Setting the options here must not notify ChooseAssess again, so showing_ guards this loop.
  showing_ = true;
  for (int i = 1; i <= 4; ++i) {
    auto* option = static_cast<COptionUI*>(Find("assess" + std::to_string(i)));
    option->Selected(i == assess);
    option->SetBkColor(i == assess ? kGreen : kPage);
  }
  showing_ = false;
  RefreshStudentRow(student_);
  RefreshTotal();
  Deliver(*out, "第" + std::to_string(item_ + 1) + "题评价“" + kAssessNames[assess - 1] + "”");
  return true;
}

bool GradewellWindow::PressFinish(std::string& error) {
  std::optional<Outgoing> out = session_.Finish(error);
  if (!out) {
    SetStatus(error, true);
    return false;
  }
  Deliver(*out, "本次批改");
  return true;
}

// n counts from 1. One player is created on first use and reused for later recordings.
bool GradewellWindow::Play(int n, std::string& error) {
  if (n < 1 || n > static_cast<int>(recordings_.size())) {
    error = "没有第" + std::to_string(n) + "个录音";
    return false;
  }
  const Recording& recording = recordings_[static_cast<std::size_t>(n - 1)];
  auto* status = static_cast<CLabelUI*>(Find("playStatus"));
  if (!player_) player_ = std::make_unique<desktop::AudioPlayer>();
  if (recording.path.empty() || !player_->Open(recording.path) || !player_->Play()) {
    error = "无法播放" + (recording.path.empty() ? std::string("：录音不在本机") : "：" + recording.path);
    status->SetText(error);
    if (options_.log) options_.log("played " + recording.path + " failed");
    return false;
  }
  playing_ = recording.path;
  // Shows the label after its first space, so "▶ 录音 1" reads as "录音 1".
  status->SetText("正在播放：" + recording.label.substr(recording.label.find(' ') + 1));
  win::SetTimer(GetHWND(), kPlayerTimer, kPlayerPollMs);
  return true;
}

// Runs on the player timer; once playback ends it stops the timer, reports the result and clears
// playing_, which the script's play step waits on.
void GradewellWindow::PollPlayer() {
  if (!player_ || !player_->HasEnded()) return;
  win::KillTimer(GetHWND(), kPlayerTimer);
  const bool failed = player_->HasFailed();
  static_cast<CLabelUI*>(Find("playStatus"))->SetText(failed ? "播放失败：" + player_->ErrorText() : "播放完毕");
  if (options_.log) options_.log("played " + playing_ + (failed ? " failed" : " ok"));
  player_->Close();
  playing_.clear();
}

void GradewellWindow::OnScoreReply(WPARAM wParam, LPARAM lParam) {
  if (options_.log) options_.log("score " + std::to_string(wParam) + " " + std::to_string(lParam));
  // The wParam is taken as the user id; ApplyReply stores lParam divided down as the confirmed
  // total and gives -1 for a user not in the list, which is ignored.
  int index = session_.ApplyReply(static_cast<std::int64_t>(wParam), static_cast<std::int64_t>(lParam));
  if (index < 0) return;
  RefreshStudentRow(index);
  // The total line is refreshed only when the answered student is the one shown.
  if (index == student_) RefreshTotal();
}

// One log line built from the controls rather than the session, so it records what the window
// actually shows; assess is 0 when no option is selected.
std::string GradewellWindow::StateLine() {
  std::string assess = "0";
  for (int i = 1; i <= 4; ++i)
    if (static_cast<COptionUI*>(Find("assess" + std::to_string(i)))->IsSelected()) assess = std::to_string(i);
  std::string student = student_ < 0 ? "-" : std::to_string(session_.Students()[static_cast<std::size_t>(student_)].entry.userId);
  std::string item = student_ < 0 || item_ < 0 ? "-" : session_.Students()[static_cast<std::size_t>(student_)].items[static_cast<std::size_t>(item_)].versionId;
  return "state student=" + student + " item=" + item + " score=" + Find("scoreEdit")->GetText() +
         " assess=" + assess + " marking=" + (Find("scoreEdit")->IsEnabled() ? "on" : "off") +
         " recordings=" + std::to_string(recordings_.size()) + " total=" + Find("totalText")->GetText() +
         " status=" + Find("statusText")->GetText();
}

// ---- Messages ---------------------------------------------------------------------

void GradewellWindow::Notify(TNotifyUI& msg) {
  // For list selection, msg.wParam is the selected row index.
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  std::string error;
  if (!showing_ && msg.sType == UI_NOTIFY_ITEMSELECT) {
    if (name == "studentList") ShowStudent(static_cast<int>(msg.wParam));
    if (name == "itemList") ShowItem(static_cast<int>(msg.wParam));
  } else if (msg.sType == UI_NOTIFY_CLICK) {
    if (name == "saveScoreBtn") SaveScore(Find("scoreEdit")->GetText(), error);
    if (name == "finishBtn") PressFinish(error);
    // Play buttons are named play followed by a number from 1, so the text after the four letters
    // gives Play's n.
    if (name.rfind("play", 0) == 0) Play(std::atoi(name.c_str() + 4), error);
  } else if (msg.sType == UI_NOTIFY_RETURN && name == "scoreEdit") {
    SaveScore(Find("scoreEdit")->GetText(), error);
  } else if (!showing_ && msg.sType == UI_NOTIFY_SELECTCHANGED && name.rfind("assess", 0) == 0) {
    // The text after "assess" gives the value: "assess3" passes 3.
    ChooseAssess(std::atoi(name.c_str() + 6), error);
  }
  // The base class still sees every notification after the handling above.
  WindowImplBase::Notify(msg);
}

LRESULT GradewellWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Returning 1 tells the sender the reply was handled.
  if (uMsg == kScoreReplyMessage) {
    OnScoreReply(wParam, lParam);
    return 1;
  }
  if (uMsg == WM_TIMER && wParam == kPlayerTimer) {
    PollPlayer();
    return 0;
  }
  if (uMsg == WM_TIMER && wParam == kScriptTimer) {
    StepScript();
    return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// Escape must not throw away a marking session; the close button does.
LRESULT GradewellWindow::ResponseDefaultKeyEvent(WPARAM) { return 0; }

// Posts the quit message so the message loop ends with the window, after stopping any recording.
void GradewellWindow::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  if (player_) player_->Close();
  win::PostQuitMessage(0);
}

// ---- Scripts ----------------------------------------------------------------------

void GradewellWindow::RunScript(std::vector<ScriptCommand> commands) {
  // Starts from the first command with no wait in progress; each timer tick then runs at most one
  // step.
  script_ = std::move(commands);
  scriptAt_ = 0;
  waitSince_ = 0;
  win::SetTimer(GetHWND(), kScriptTimer, kScriptStepMs);
}

void GradewellWindow::StepScript() {
  // A step that runs the message loop can let this timer in again; the flag makes that inner tick
  // return at once.
  if (stepping_) return;
  stepping_ = true;
  RunScriptStep();
  stepping_ = false;
}

void GradewellWindow::RunScriptStep() {
  using Kind = ScriptCommand::Kind;
  // Past the last command the timer is stopped and the window stays open.
  if (scriptAt_ >= script_.size()) {
    win::KillTimer(GetHWND(), kScriptTimer);
    return;
  }
  // A copy, so clearing or replacing script_ does not touch the command being run.
  const ScriptCommand command = script_[scriptAt_];
  const std::uint64_t now = win::GetTickCount();
  // waitSince_ is 0 when this command has not run yet; a step that waits keeps its first time, and
  // patience runs out 20 s after it.
  if (waitSince_ == 0) waitSince_ = now;
  const bool patient = now - waitSince_ < kStepPatienceMs;
  std::string error;
  bool done = true;
  bool ok = true;
  switch (command.kind) {
    case Kind::kStudent:
      ok = ChooseStudent(std::atoll(command.argument.c_str()), error);
      break;
    case Kind::kItem:
      ok = ChooseItem(command.argument, error);
      break;
    case Kind::kScore:
      ok = SaveScore(command.argument, error);
      break;
    case Kind::kAssess: {
      int assess = std::atoi(command.argument.c_str());
      auto* option = assess >= 1 && assess <= 4 ? static_cast<COptionUI*>(Find("assess" + command.argument)) : nullptr;
      // An enabled, unselected option is selected the way a click does it, so the change
      // notification saves it; success then needs the option still selected and the status
      // starting with Deliver's success text. Otherwise ChooseAssess is called directly, which
      // reports why (marking off) or sends the value again.
      if (option && option->IsEnabled() && !option->IsSelected()) {
        option->Selected(true);  // as a click: the notification saves it
        ok = option->IsSelected() && Find("statusText")->GetText().rfind("已送到", 0) == 0;
        if (!ok) error = Find("statusText")->GetText();
      } else {
        ok = ChooseAssess(assess, error);
      }
      break;
    }
    case Kind::kPlay:
      // On its first tick the play step starts the recording and stays open when that worked;
      // later ticks end it once PollPlayer has cleared playing_, or fail it with an error after 20
      // s.
      if (waitSince_ == now) {
        ok = Play(std::atoi(command.argument.c_str()), error);
        done = !ok;
      } else {
        done = playing_.empty() || !patient;
        if (done && !playing_.empty()) {
          ok = false;
          error = "录音没有播完";
        }
      }
      break;
    case Kind::kFinish:
      ok = PressFinish(error);
      break;
    case Kind::kState:
      if (options_.log) options_.log(StateLine());
      break;
    case Kind::kShot: {
      std::string why;
      // The screenshot is retried on every tick until it is taken, then fails after 20 s with the
      // callback's reason, or "no screen" when there is no callback.
      done = options_.screenshot && options_.screenshot(*this, command.argument, why);
      if (!options_.screenshot) why = "no screen";
      if (!done && !patient) {
        done = true;
        ok = false;
        error = "screenshot: " + why;
      }
      break;
    }
    case Kind::kQuit:
      // Clears the script before closing, so no later step runs; the step does not advance.
      script_.clear();
      win::KillTimer(GetHWND(), kScriptTimer);
      Close(0);
      return;
  }
  // A step that is not done runs again on the next tick with the same waitSince_.
  if (!done) return;
  // A failed step is logged with its script line, and the script still goes on to the next
  // command.
  if (!ok && options_.log) options_.log("error line " + std::to_string(command.line) + " " + error);
  ++scriptAt_;
  waitSince_ = 0;
}

}  // namespace gradewell
