/*
 * Builds the marking page in code, loads a list of student records, shows each student's three
 * answer cards, takes card-3 scores typed or picked from the chooser, and saves a student once
 * marking is finished. LoadStudents copies the records into m_records, fills the list and starts
 * the selection timer. SelectedTimerWork then selects a row, and the list's item-select
 * notification reaches Notify, which calls SelectStudent. SelectStudent points m_pCurrent into
 * m_records and fills every card. Card options and arrow keys switch tabs through SwitchTopicType.
 * Score changes go through ConfirmWriteExpressionScore, OnCard3FloatScore and OnSubjectiveMarked
 * to StoreCurrent, and FinishMarking saves the record and moves on to the next row. Controls are
 * reached only by name through Find, so nothing is found until the page is attached to a paint
 * manager.
 */
#include "check/review_paper_page.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "check/card_layout.h"
#include "check/result_page_parts.h"
#include "check/review_card_pages.h"
#include "correct/work_folders.h"
#include "platform/toolkit/web_browser.h"
#include "platform/web/engine_module.h"
#include "shell/helpers_data_paths.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "ui/auto_msg_box.h"
#include "ui/draw_handle_ctrl.h"
#include "ui/image_display_ui.h"
#include "ui/sel_screen_resolution_wnd.h"
#include "ui/shadow_window.h"
#include "ui/skin_image.h"
#include "store/system_setting.h"
#include "userdata/user_obj.h"

using namespace reviewnames;

namespace {

// Colours are ARGB, with the top byte as alpha (ff means opaque).
constexpr DWORD kTitleGreen = 0xff19b200;
constexpr DWORD kWhite = 0xffffffff;

// Case-insensitive for ASCII letters only; every other byte, including each byte of a UTF-8
// character, must match exactly. Lengths are compared first, so "Card2" equals "card2" but not
// "card2 ".
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A notification without a sender never matches any name.
bool Named(const TNotifyUI& msg, const char* name) { return msg.pSender && SameText(msg.pSender->GetName(), name); }

// One decimal with a point in every locale: the toolkit takes LC_NUMERIC
// from the environment, and the score box is read back with a point.
std::string Format1(float value, const char* suffix = "") {
  char text[64];
  // Fixed form with precision 1 rounds to one decimal, so 7.46f gives "7.5" and, with suffix "分",
  // "7.5分". The 64-byte buffer holds any finite float in this form (at most 39 whole digits), so
  // the returned ptr always marks the end of the written text.
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 1).ptr;
  return std::string(text, end) + suffix;
}

// A width or height of 0 or less leaves that dimension to the layout, which lets the label
// stretch.
CLabelUI* PaperLabel(const std::string& text, int width = 0, int height = 0) {
  auto* label = new CLabelUI;
  label->SetText(text);
  if (width > 0) label->SetFixedWidth(width);
  if (height > 0) label->SetFixedHeight(height);
  return label;
}

// The name is optional. Floating controls sit at x, y relative to their parent and take no part in
// box layout.
CLabelUI* FloatLabel(const char* name, const std::string& text, int x, int y, int width, int height) {
  CLabelUI* label = PaperLabel(text, width, height);
  if (name) label->SetName(name);
  label->SetFloat(true);
  label->SetFixedXY({x, y});
  return label;
}

// The picture's size from its header, 0 x 0 when it cannot be read: a
// scan is decoded only where it is drawn.
SIZE PictureSize(const std::string& path) {
  int width = 0;
  int height = 0;
  // Only the header is read. An empty path or an unreadable file yields {}, which is 0 x 0, and
  // callers fit or size from that.
  if (path.empty() || !gdk_pixbuf_get_file_info(path.c_str(), &width, &height)) return {};
  return {width, height};
}

// rc is in window coordinates; the fixed position is stored relative to parent so later layouts
// keep the control in place. For example, a parent left of 100 and an rc.left of 130 give x 30.
// SetPos then applies rc at once, without waiting for a layout pass.
void PlaceFloat(CControlUI* control, const RECT& rc, const RECT& parent) {
  control->SetFixedXY({rc.left - parent.left, rc.top - parent.top});
  control->SetFixedWidth(rc.right - rc.left);
  control->SetFixedHeight(rc.bottom - rc.top);
  control->SetPos(rc);
}

// The list's expand/shrink button: normal slice on top, hot and pushed below.
void SetToggleImages(CButtonUI* toggle, const char* file) {
  // The picture is 32 wide, with two 93-high slices: rows 0–93 for normal, and 93–186 shared by
  // hot and pushed.
  toggle->SetNormalImage(SkinImage(file, "source='0,0,32,93'"));
  toggle->SetHotImage(SkinImage(file, "source='0,93,32,186'"));
  toggle->SetPushedImage(SkinImage(file, "source='0,93,32,186'"));
}

// A single maker for the process, empty until SetReviewBrowserEngineMaker sets it.
// AttachReferenceEngine checks for empty before calling it.
ReviewBrowserEngineMaker& EngineMaker() {
  static ReviewBrowserEngineMaker maker;
  return maker;
}

// The browser takes addresses: a page on disk as a file URL, percent-encoded.
std::string FileUrl(const std::string& path) {
  // g_filename_to_uri accepts only absolute paths and returns NULL otherwise, so an empty or
  // relative path yields an empty address. The returned string is GLib-owned memory and needs
  // g_free.
  gchar* uri = path.empty() ? nullptr : g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return {};
  std::string url = uri;
  g_free(uri);
  return url;
}

// The process-wide handler the reference-answer browser gets.
CWebBrowserEventHandler& DefaultBrowserHandler() {
  // Every reference-answer browser that SelectStudent reaches gets this same instance.
  static CWebBrowserEventHandler handler;
  return handler;
}

}  // namespace

// Replacing the maker does not touch a browser that already has an engine, because
// AttachReferenceEngine skips those.
void SetReviewBrowserEngineMaker(ReviewBrowserEngineMaker maker) { EngineMaker() = std::move(maker); }

// The module path is joined once and captured by the lambda. Each call loads the module and builds
// an engine for slot. On failure the reason is logged, the slot shows the not-opened text and null
// is returned, so the browser stays without an engine and the next ShowReferenceBox tries again.
ReviewBrowserEngineMaker ModuleBrowserEngineMaker(const std::string& folder) {
  return [module = folder + "/" + web::kBrowserEngineModule](CWebBrowserUI& slot) -> IWebBrowserEngine* {
    std::string why;
    if (web::BrowserEngineMaker make = web::LoadBrowserEngineModule(module, &why)) return make(&slot);
    UserLog().WriteLog("网页组件无法加载:" + why);
    slot.SetText(web::kPageNotOpenedText);
    return nullptr;
  };
}

namespace {

// Open and close are optional callbacks; while either is unset, the matching call below does
// nothing.
ReviewPageRoute& Route() {
  static ReviewPageRoute route;
  return route;
}

}  // namespace

void SetReviewPageRoute(ReviewPageRoute route) { Route() = std::move(route); }

void OpenReviewPaperPage(const std::string& doWorkId, const std::vector<DoWorkRecord>& records) {
  if (Route().open) Route().open(doWorkId, records);
}

void CloseReviewPaperPage() {
  if (Route().close) Route().close();
}

// ---- geometry and scores ----------------------------------------------------------

RECT FitImageRect(const RECT& area, int width, int height) {
  // The picture is only ever shrunk, never enlarged, by a whole percent taken from the tighter
  // side. Example: an 800x600 area and a 1600x900 picture give byWidth 50 and byHeight 66.6, so
  // percent is 50. The rect is then 800x450, centred, with top = area.top + 300 - 225. A 0 x 0
  // picture gives an empty rect at the area's centre.
  const int w = area.right - area.left;
  const int h = area.bottom - area.top;
  int percent = 100;
  const bool tooWide = width > w;
  const bool tooHigh = height > h;
  if (tooWide || tooHigh) {
    const double byWidth = width > 0 ? 100.0 * w / width : 100.0;
    const double byHeight = height > 0 ? 100.0 * h / height : 100.0;
    if (tooWide && tooHigh) {
      // When both sides are too large, the smaller ratio makes both fit.
      percent = static_cast<int>(std::min(byWidth, byHeight));
    } else {
      // Only one side is too large, so its ratio alone sets the scale. Truncating to int can leave
      // up to 1% of margin.
      percent = static_cast<int>(tooHigh ? byHeight : byWidth);
    }
  }
  RECT rc;
  // Integer halves keep the picture centred; odd sizes can shift it by one pixel.
  rc.left = area.left + w / 2 - width * percent / 200;
  rc.right = rc.left + width * percent / 100;
  rc.top = area.top + h / 2 - height * percent / 200;
  rc.bottom = rc.top + height * percent / 100;
  return rc;
}

float Card2Score(const DoWorkRecord& record) {
  float sum = 0.0f;
  // Card 2 has no stored total: it is summed from every cloze item's DecideScore each time, and no
  // items give 0.
  for (const RationalClozeItem& item : record.scorrectresult.RationalClozes) sum += item.DecideScore;
  return sum;
}

float TotalScore(const DoWorkRecord& record) {
  const UnitTestCorrectResult& result = record.scorrectresult;
  // Card 1 and card 3 come from stored fields, and card 2 is recomputed from its items.
  return result.nScoreOfPicA + Card2Score(record) + result.nScoreOfPicC;
}

// ---- a row of the list ------------------------------------------------------------

CReviewPaperStuElement::CReviewPaperStuElement() {
  // Row layout, left to right: 5px, a 20-wide column whose flexible spaces centre the 20x20 check
  // mark vertically, 5px, a 120-wide name, flexible space, a 55-wide score badge, then 10px. The
  // check mark stays hidden until LoadStudents or FinishMarking shows it.
  SetFixedHeight(50);
  const auto space = [this](int width) { AddFixedWidthSpace(this, width); };
  space(5);
  auto* checkColumn = new ZVerticalBox;
  checkColumn->SetFixedWidth(20);
  AddFlexibleSpace(checkColumn);
  m_pCheck = new CControlUI;
  m_pCheck->SetFixedWidth(20);
  m_pCheck->SetFixedHeight(20);
  m_pCheck->SetBkImage(SkinImage("homework/check_element.png"));
  m_pCheck->SetVisible(false);
  checkColumn->Add(m_pCheck);
  AddFlexibleSpace(checkColumn);
  Add(checkColumn);
  space(5);
  m_pName = PaperLabel("", 120, 50);
  Add(m_pName);
  AddFlexibleSpace(this);
  m_pScore = PaperLabel("", 55, 50);
  m_pScore->SetTextColor(0xffffffff);
  m_pScore->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // dest draws the badge as a 26px band centred vertically in the 50px row.
  m_pScore->SetBkImage(SkinImage("App/SysButton/btn_bkg.png", "source='0,0,25,25' corner='5,5,5,5' dest='0,12,55,38'"));
  Add(m_pScore);
  space(10);
}

// ---- construction -------------------------------------------------------------------

CReviewPaperPage::CReviewPaperPage() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  // The whole tree is built here. The expand button floats 20px left of the page and stays hidden
  // until the resolution tip is collapsed. The keyboard help is added last, so it floats above
  // everything else.
  SetBkColor(kWhite);
  Add(BuildTitleBar());
  AddFixedHeightSpace(this, 20);
  Add(BuildBody());
  AddFixedHeightSpace(this, 20);
  auto* expand = new CButtonUI;
  expand->SetName(kResolutionExpand);
  expand->SetFloat(true);
  expand->SetFixedXY({-20, 50});
  expand->SetFixedWidth(50);
  expand->SetFixedHeight(32);
  expand->SetNormalImage(SkinImage("homework/resolutionexpend_bk.png"));
  expand->SetToolTip("分辨率提示");
  expand->SetVisible(false);
  Add(expand);
  Add(BuildKeyboardHelp());
}

CReviewPaperPage::~CReviewPaperPage() {
  // Unregisters only what DoInit registered. Both timers are killed so that no tick reaches a
  // destroyed page.
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
  m_selectTimer.KillTimer();
  m_refitTimer.KillTimer();
}

void CReviewPaperPage::DoInit() {
  ZVerticalBox::DoInit();
  // The flag stops a repeated DoInit from registering twice. Notify receives clicks, selection
  // changes and item selects, and MessageHandler receives keys.
  if (m_pManager && !m_bRegistered) {
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
}

void CReviewPaperPage::AttachReferenceEngine() {
  auto* browser = Find<CWebBrowserUI>(kReferenceBrowser);
  // Runs only when the browser exists, has no engine yet and a maker is set. A maker returning
  // null leaves the browser as it was.
  if (browser && !browser->GetEngine() && EngineMaker()) {
    if (IWebBrowserEngine* engine = EngineMaker()(*browser)) browser->SetEngine(engine);
  }
}

CControlUI* CReviewPaperPage::BuildTitleBar() {
  auto* bar = new ZHorizontalBox;
  // A 35px space on the left, then the title, whose width of 0 lets it take the remaining space.
  // The 35x35 close button is centred vertically in a 35-wide column. LoadStudents fills in the
  // title text.
  bar->SetFixedHeight(50);
  bar->SetBkColor(kTitleGreen);
  AddFixedWidthSpace(bar, 35);
  CLabelUI* title = PaperLabel("", 0, 50);
  title->SetName(kTitleLabel);
  title->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  title->SetTextColor(kWhite);
  title->SetFont(4);
  bar->Add(title);
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(35);
  AddFlexibleSpace(column);
  auto* close = new CButtonUI;
  close->SetName(kCloseButton);
  close->SetFixedWidth(35);
  close->SetFixedHeight(35);
  close->SetNormalImage(SkinImage("App/SysButton/btn_close.png"));
  close->SetHotImage(SkinImage("App/SysButton/btn_close_h.png"));
  close->SetPushedImage(SkinImage("App/SysButton/btn_close_h.png"));
  close->SetToolTip("关闭");
  column->Add(close);
  AddFlexibleSpace(column);
  bar->Add(column);
  return bar;
}

CControlUI* CReviewPaperPage::BuildBody() {
  // The list panel, a 32-wide column holding the list toggle, then the main column, with spaces
  // between them. The toggle starts with the shrink images because the list starts visible.
  auto* body = new ZHorizontalBox;
  AddFixedWidthSpace(body, 5);
  body->Add(BuildListPanel());
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(32);
  AddFlexibleSpace(column);
  auto* toggle = new CButtonUI;
  toggle->SetName(kExpandShrinkButton);
  toggle->SetFixedWidth(32);
  toggle->SetFixedHeight(93);
  toggle->SetToolTip("学生列表");
  column->Add(toggle);
  AddFlexibleSpace(column);
  body->Add(column);
  AddFixedWidthSpace(body, 20);
  body->Add(BuildMainColumn());
  SetToggleImages(toggle, "homework/reviewlist_shrink.png");
  AddFixedWidthSpace(body, 20);
  return body;
}

CControlUI* CReviewPaperPage::BuildListPanel() {
  // A 240-wide panel. Its list hides the header, scrolls only vertically and alternates row
  // backgrounds.
  auto* panel = new ZVerticalBox;
  panel->SetName(kListPanel);
  panel->SetFixedWidth(240);
  panel->SetBkImage(SkinImage("homework/listcltr_bk.png", "corner='2,2,2,2'"));
  panel->SetInset({1, 0, 1, 1});
  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(40);
  AddFixedWidthSpace(header, 15);
  CLabelUI* title = PaperLabel("学生列表", 80, 40);
  title->SetFont(2);
  header->Add(title);
  panel->Add(header);
  m_pStudentList = new CListUI;
  m_pStudentList->SetName(kStudentList);
  m_pStudentList->GetHeader()->SetVisible(false);
  m_pStudentList->EnableScrollBar(true, false);
  m_pStudentList->SetAttribute("itemaltbk", "true");
  m_pStudentList->SetAttribute("itembkimage",
                               SkinImage("homework/listitem_bk.png", "source='0,56,20,112' corner='0,0,0,1'"));
  // The picture's divider shows on every other line only (see NewResultList).
  m_pStudentList->SetItemLineColor(kResultRowDivider);
  m_pStudentList->SetAttribute("itemselectedimage",
                               SkinImage("homework/review_listitem_select_bk.png", "corner='4,0,1,0'"));
  panel->Add(m_pStudentList);
  return panel;
}

CControlUI* CReviewPaperPage::BuildMainColumn() {
  // The resolution tip bar sits above the card area, and the card tabs with their three options
  // sit beside the score panel.
  auto* main = new ZVerticalBox;
  auto* tipBar = new ZHorizontalBox;
  tipBar->SetName(kResolutionBar);
  tipBar->SetFixedHeight(40);
  tipBar->SetBkImage(SkinImage("homework/resolutiontip_bk.png", "corner='4,4,4,4'"));
  AddFixedWidthSpace(tipBar, 15);
  CLabelUI* tip = PaperLabel(kResolutionTipText, 480, 40);
  tip->SetName(kResolutionTip);
  tip->SetToolTip(kResolutionTipText);
  tip->SetTextColor(0xffff8a00);
  tipBar->Add(tip);
  auto* setColumn = new ZVerticalBox;
  setColumn->SetFixedWidth(70);
  AddFlexibleSpace(setColumn);
  auto* set = new CButtonUI;
  set->SetName(kResolutionSet);
  set->SetText("立即设置");
  set->SetFixedWidth(70);
  set->SetFixedHeight(26);
  SetButtonSprites(set, "App/SysButton/btn_bkg_3.png");
  set->SetTextColor(kWhite);
  setColumn->Add(set);
  AddFlexibleSpace(setColumn);
  tipBar->Add(setColumn);
  AddFlexibleSpace(tipBar);
  auto* shrinkColumn = new ZVerticalBox;
  shrinkColumn->SetFixedWidth(50);
  AddFlexibleSpace(shrinkColumn);
  auto* shrink = new CButtonUI;
  shrink->SetName(kResolutionShrink);
  shrink->SetFixedWidth(50);
  shrink->SetFixedHeight(32);
  shrink->SetNormalImage(SkinSprite("homework/resolutiontip_shrink.png", 50, 32, 0));
  shrink->SetHotImage(SkinSprite("homework/resolutiontip_shrink.png", 50, 32, 1));
  shrink->SetPushedImage(SkinSprite("homework/resolutiontip_shrink.png", 50, 32, 2));
  shrink->SetToolTip("收起");
  shrinkColumn->Add(shrink);
  AddFlexibleSpace(shrinkColumn);
  tipBar->Add(shrinkColumn);
  const SystemSettingInfo settings = GetUserObj().GetSystemSetting();
  // The tip shows when either stored dimension is below full HD; for example, 1920x1050 shows it.
  tipBar->SetVisible(settings.screenWidth < 1920 || settings.screenHeight < 1080);
  main->Add(tipBar);
  AddFixedHeightSpace(main, 20);

  auto* row = new ZHorizontalBox;
  auto* cards = new ZVerticalBox;
  auto* tabs = new CTabLayoutUI;
  tabs->SetName(kCardTabs);
  // The order sets the tab indices: 0 objective, 1 subjective, 2 written expression.
  // SwitchTopicType, ShowCardScores and MessageHandler rely on these indices.
  tabs->Add(new CObjectiveItemPage);
  tabs->Add(new CSubjectiveItemPage);
  tabs->Add(new CWriteExpressionPage);
  cards->Add(tabs);
  AddFixedHeightSpace(cards, 10);
  auto* options = new ZHorizontalBox;
  options->SetFixedHeight(40);
  struct CardOption {
    const char* name;
    const char* text;
    const char* image;
  };
  const CardOption cardOptions[] = {{kCard1Option, "答题卡1", "homework/option1.png"},
                                    {kCard2Option, "答题卡2", "homework/option2.png"},
                                    {kCard3Option, "答题卡3", "homework/option3.png"}};
  for (const CardOption& each : cardOptions) {
    auto* option = new COptionUI;
    option->SetName(each.name);
    option->SetText(each.text);
    // Options sharing one group behave as radio buttons, so selecting one card option deselects
    // the other two.
    option->SetGroup(kCardGroup);
    option->SetFixedWidth(160);
    option->SetFixedHeight(40);
    // Sprite indices 0, 1 and 2 are the normal, hot and selected 160x40 slices.
    option->SetNormalImage(SkinSprite(each.image, 160, 40, 0));
    option->SetHotImage(SkinSprite(each.image, 160, 40, 1));
    option->SetSelectedImage(SkinSprite(each.image, 160, 40, 2));
    option->SetSelectedTextColor(kWhite);
    options->Add(option);
  }
  AddFlexibleSpace(options);
  cards->Add(options);
  AddFixedHeightSpace(cards, 10);
  row->Add(cards);
  AddFixedWidthSpace(row, 20);
  row->Add(BuildScorePanel());
  main->Add(row);
  return main;
}

CControlUI* CReviewPaperPage::BuildScorePanel() {
  // A 200-wide column holding the student's name, the total score, the score of the current card,
  // and the finish button. Positions inside the two containers are fixed offsets from each
  // container.
  auto* panel = new ZVerticalBox;
  panel->SetFixedWidth(200);
  auto* totals = new CContainerUI;
  totals->SetFixedHeight(149);
  totals->SetBkImage(SkinImage("homework/review_totalscorebk.png"));
  CLabelUI* name = FloatLabel(kStudentName, "", 20, 8, 160, 30);
  name->SetTextColor(kWhite);
  name->SetFont(4);
  totals->Add(name);
  CLabelUI* caption = FloatLabel(nullptr, "总得分：", 20, 55, 120, 30);
  caption->SetTextColor(kWhite);
  totals->Add(caption);
  CLabelUI* total = FloatLabel(kTotalScore, "", 40, 91, 120, 40);
  total->SetBkImage(SkinImage("homework/scoreborder_bk.png", "corner='4,4,4,4'"));
  total->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  total->SetTextColor(0xffff8a00);
  total->SetFont(4);
  totals->Add(total);
  panel->Add(totals);
  AddFixedHeightSpace(panel, 20);
  auto* current = new CContainerUI;
  current->SetFixedHeight(90);
  current->SetBkImage(SkinImage("homework/curscore_borderbk.png", "corner='4,4,4,4'"));
  current->Add(FloatLabel(kCardName, "", 20, 15, 160, 24));
  CLabelUI* cardScore = FloatLabel(kCardScore, "", 20, 40, 160, 36);
  cardScore->SetTextColor(0xff2ea121);
  cardScore->SetFont(4);
  current->Add(cardScore);
  panel->Add(current);
  AddFixedHeightSpace(panel, 20);
  auto* finishRow = new ZHorizontalBox;
  finishRow->SetFixedHeight(50);
  AddFlexibleSpace(finishRow);
  auto* finish = new CButtonUI;
  finish->SetName(kFinishButton);
  finish->SetText("完成批改");
  finish->SetFixedWidth(142);
  finish->SetFixedHeight(50);
  SetButtonSprites(finish, "App/SysButton/btn_bkg_3.png");
  finish->SetTextColor(kWhite);
  finish->SetFont(4);
  finishRow->Add(finish);
  AddFlexibleSpace(finishRow);
  panel->Add(finishRow);
  AddFlexibleSpace(panel);
  return panel;
}

CControlUI* CReviewPaperPage::BuildKeyboardHelp() {
  // A full-screen 1920x1080 overlay floated at 0,0 and hidden at first. LoadStudents shows it on
  // first use; DismissKeyboardHelp and ResetPage hide it.
  auto* overlay = new ZVerticalBox;
  overlay->SetName(kKeyboardHelp);
  overlay->SetFloat(true);
  overlay->SetFixedXY({0, 0});
  overlay->SetFixedWidth(1920);
  overlay->SetFixedHeight(1080);
  overlay->SetBkImage(SkinImage("homework/keyboard_mask.png"));
  overlay->SetVisible(false);
  AddFlexibleSpace(overlay);
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(535);
  AddFlexibleSpace(row);
  auto* column = new CContainerUI;
  column->SetFixedWidth(1223);
  auto* picture = new CControlUI;
  picture->SetBkImage(SkinImage("homework/keboard_desctip.png"));
  column->Add(picture);
  auto* know = new CButtonUI;
  know->SetName(kKeyboardHelpKnow);
  know->SetText("知道了");
  know->SetFloat(true);
  know->SetFixedXY({536, 455});
  know->SetFixedWidth(150);
  know->SetFixedHeight(50);
  SetButtonSprites(know, "App/SysButton/btn_bkg_3.png");
  know->SetTextColor(kWhite);
  know->SetFont(4);
  column->Add(know);
  row->Add(column);
  AddFlexibleSpace(row);
  overlay->Add(row);
  AddFlexibleSpace(overlay);
  return overlay;
}

template <typename T>
T* CReviewPaperPage::Find(const char* name) const {
  // Null when the page is not attached to a manager, when no control has that name, or when the
  // control is not a T.
  return m_pManager ? dynamic_cast<T*>(m_pManager->FindControl(name)) : nullptr;
}

void CReviewPaperPage::ShowToast(const std::string& text) {
  // An injected m_toast takes precedence. Otherwise a timed box for kToastMs, owned by the main
  // frame or else by this page's window.
  if (m_toast) {
    m_toast(text);
    return;
  }
  CAutoMsgBox toast;
  HWND owner = GetMainFrameWindow();
  if (!owner && m_pManager) owner = m_pManager->GetPaintWindow();
  toast.ShowMessage(text, owner, kToastMs);
}

void CReviewPaperPage::StartTimer(ZTimer& timer) {
  // A nonzero id marks a running timer, which is left alone. Several requests within
  // kLayoutDelayMs, such as repeated SetPos calls during a resize, therefore give a single tick.
  if (timer.nTimerId != 0) return;
  timer.pOwner = this;
  timer.SetTimer(kLayoutDelayMs);
}

// ---- loading and selecting ----------------------------------------------------------

void CReviewPaperPage::LoadStudents(const std::string& doWorkId, const std::vector<DoWorkRecord>& records) {
  // m_bLoaded enables key handling and refits. If no record matches doWorkId, m_nCurrentIndex
  // stays 0 and the first row is selected.
  m_bLoaded = true;
  // m_pCurrent points into m_records, so it is cleared before the vector is replaced, which would
  // leave it dangling.
  m_pCurrent = nullptr;
  m_records = records;
  m_nCurrentIndex = 0;
  if (m_pStudentList) {
    m_pStudentList->RemoveAll();
    if (auto* panel = Find(kListPanel); panel && !panel->IsVisible()) ShowStudentList();
    for (size_t i = 0; i < m_records.size(); ++i) {
      const DoWorkRecord& record = m_records[i];
      auto* row = new CReviewPaperStuElement;
      // Casting through uint32 turns a negative id into its 32-bit pattern rather than
      // sign-extending it to a 64-bit tag.
      row->SetTag(static_cast<UINT_PTR>(static_cast<std::uint32_t>(record.nUserId)));
      // The row's user data carries doWorkId, which FindRow and the item-select handler use to
      // find the record again.
      row->SetUserData(record.strDoWorkId);
      row->GetNameLabel()->SetText(record.strUserName);
      row->GetNameLabel()->SetToolTip(record.strUserName);
      row->GetScoreLabel()->SetText(Format1(TotalScore(record)));
      // Status 4 is the same value that makes SelectStudent disable marking.
      row->GetCheckMark()->SetVisible(record.bSubjectiveHadCorrected != 0 || record.nWorkStatus == 4);
      // With duplicate ids the last match wins, both for the index and for the title.
      if (SameText(record.strDoWorkId, doWorkId)) {
        m_nCurrentIndex = static_cast<int>(i);
        if (auto* title = Find<CLabelUI>(kTitleLabel)) {
          title->SetText(record.strResourceName);
          title->SetToolTip(record.strResourceName);
        }
      }
      m_pStudentList->Add(row);
    }
  }
  // While the stored flag is nonzero, the help overlay shows and card 2 outlines its regions,
  // until DismissKeyboardHelp clears the flag.
  const bool firstUse = GetUserObj().GetSystemSetting().keyboardMsgNotice != 0;
  if (firstUse) {
    if (auto* help = Find(kKeyboardHelp)) help->SetVisible(true);
  }
  if (auto* display = Find<CImageDisplayUI>(kCard2Display)) display->SetOutlineRegions(firstUse);
  // Selection waits for the timer so that the new rows and the cards have been laid out first.
  StartTimer(m_selectTimer);
}

void CReviewPaperPage::SelectStudent(const std::string& doWorkId) {
  m_pCurrent = nullptr;
  // The first record matching case-insensitively becomes current. With none, the cards keep their
  // previous content and SwitchTopicType below returns at once.
  for (DoWorkRecord& record : m_records) {
    if (SameText(record.strDoWorkId, doWorkId)) {
      m_pCurrent = &record;
      break;
    }
  }
  if (m_pCurrent) {
    DoWorkRecord& record = *m_pCurrent;
    const UnitTestCorrectResult& result = record.scorrectresult;
    // Each student starts with the tick-right mode and no answers shown; marking controls are
    // disabled for status 4.
    EnableMarking(record.nWorkStatus != 4);
    if (auto* name = Find<CLabelUI>(kStudentName)) {
      name->SetText(record.strUserName);
      name->SetToolTip(record.strUserName);
    }
    if (auto* picture = Find(kCard1Image)) picture->SetBkImage("file='" + result.strPicALocalPath + "'");
    // Forces layout first, so that the tab rect used by PlaceCard1 and by the board width is
    // current.
    LayOutNow();
    PlaceCard1();
    if (auto* display = Find<CImageDisplayUI>(kCard2Display)) {
      // Mode 1 again for every student, without touching the student's marks.
      display->SetItems(nullptr);
      display->SetCorrectMode(CImageDisplayUI::kModeTickRight);
      display->SetShowAnswers(false);
      display->SetItems(&record.scorrectresult.RationalClozes);
      display->SetImage(result.strPicBLocalPath);
    }
    if (auto* board = Find<DrawHandleCtrl>(kCard3Board)) {
      board->SetBoardImage(result.strPicCLocalPath, result.strPicCGraffitiPath);
      const SIZE size = PictureSize(result.strPicCLocalPath);
      const CControlUI* tabs = Find(kCardTabs);
      const int width = tabs ? tabs->GetPos().right - tabs->GetPos().left : 0;
      // The board gets the tab width less 30, plus the picture's size, which is 0 x 0 when
      // unreadable.
      board->AdjustBoardSize(width - 30, size.cx, size.cy);
    }
    if (auto* browser = Find<CWebBrowserUI>(kReferenceBrowser)) {
      browser->SetWebBrowserEventHandler(&DefaultBrowserHandler());
      // The address is set for every student, even while the reference box is hidden.
      browser->Navigate2(FileUrl(GetVezezeVoraHtmlPath(GetUserObj().GetUserId(), record.nClassID, record.nCodeId)));
    }
    // Both show one decimal; for example, a full mark of 15 shows "15.0".
    if (auto* fullMark = Find<CLabelUI>(kFullMarkLabel)) fullMark->SetText(Format1(result.nScoreValueOfPicC));
    if (auto* edit = Find(kScoreEdit)) edit->SetText(Format1(result.nScoreOfPicC));
  }
  auto* card2 = Find<COptionUI>(kCard2Option);
  // Selecting an option that is already selected sends no change notification, so the tab switch
  // is called directly. Otherwise the selection's notification reaches SwitchTopicType through
  // Notify.
  if (card2 && card2->IsSelected()) {
    SwitchTopicType(1);
  } else if (card2) {
    card2->Selected(true);
  }
}

void CReviewPaperPage::LayOutNow() {
  // Runs pending layout now, so that GetPos returns fresh rects.
  if (m_pManager) m_pManager->UpdateLayout();
}

void CReviewPaperPage::SetPos(RECT rc, bool needInvalidate) {
  // Compared before the base call changes GetPos. Before LoadStudents nothing is refitted.
  const bool moved = !(rc == GetPos());
  ZVerticalBox::SetPos(rc, needInvalidate);
  // The cards follow the window's size once the toolkit has laid them out.
  if (moved && m_bLoaded) StartTimer(m_refitTimer);
}

void CReviewPaperPage::PlaceCard1() {
  // The card-1 box keeps the picture's proportions inside the tab area. An unreadable picture
  // leaves an empty box at the centre.
  if (!m_pCurrent) return;
  auto* box = Find(kCard1Box);
  auto* tabs = Find(kCardTabs);
  if (!box || !tabs) return;
  const SIZE size = PictureSize(m_pCurrent->scorrectresult.strPicALocalPath);
  const RECT area = tabs->GetPos();
  PlaceFloat(box, FitImageRect(area, size.cx, size.cy), area);
}

void CReviewPaperPage::SwitchTopicType(int type) {
  // The type is the tab index, 0 to 2. Without a current student the tabs do not change.
  if (!m_pCurrent || type < 0 || type > 2) return;
  if (auto* tabs = Find<CTabLayoutUI>(kCardTabs)) tabs->SelectItem(type);
  ShowCardScores(type);
}

// type must be 0 to 2 because it indexes both arrays; SwitchTopicType is what ensures this.
void CReviewPaperPage::ShowCardScores(int type) {
  if (!m_pCurrent) return;
  const UnitTestCorrectResult& result = m_pCurrent->scorrectresult;
  if (auto* total = Find<CLabelUI>(kTotalScore)) total->SetText(Format1(TotalScore(*m_pCurrent), "分"));
  static constexpr const char* kCardNames[] = {"答题卡1得分：", "答题卡2得分：", "答题卡3得分："};
  const float scores[] = {result.nScoreOfPicA, Card2Score(*m_pCurrent), result.nScoreOfPicC};
  if (auto* name = Find<CLabelUI>(kCardName)) name->SetText(kCardNames[type]);
  if (auto* score = Find<CLabelUI>(kCardScore)) score->SetText(Format1(scores[type], "分"));
}

void CReviewPaperPage::ToggleStudentList() {
  // Hiding swaps in the expand images; showing goes through ShowStudentList. Either way the cards'
  // width changes, so a refit is scheduled.
  auto* panel = Find(kListPanel);
  auto* toggle = Find<CButtonUI>(kExpandShrinkButton);
  if (panel && panel->IsVisible()) {
    if (toggle) SetToggleImages(toggle, "homework/reviewlist_expend.png");
    panel->SetVisible(false);
  } else {
    ShowStudentList();
  }
  StartTimer(m_refitTimer);
}

void CReviewPaperPage::ShowStudentList() {
  if (auto* toggle = Find<CButtonUI>(kExpandShrinkButton)) SetToggleImages(toggle, "homework/reviewlist_shrink.png");
  if (auto* panel = Find(kListPanel)) panel->SetVisible(true);
}

void CReviewPaperPage::EnableMarking(bool allowed) {
  // Running from a removable disk makes the page read-only for every student.
  if (IsRunFromRemovableDisk()) allowed = false;
  if (auto* right = Find<COptionUI>(kRightOption)) {
    // Resets the card-2 mode to "right" and deselects "wrong" and "show all". Only the two mode
    // options are disabled; "show all" stays usable.
    right->Selected(true);
    right->SetEnabled(allowed);
  }
  if (auto* wrong = Find<COptionUI>(kWrongOption)) {
    wrong->Selected(false);
    wrong->SetEnabled(allowed);
  }
  if (auto* showAll = Find<COptionUI>(kShowAllOption)) showAll->Selected(false);
  if (auto* display = Find<CImageDisplayUI>(kCard2Display)) display->SetClickEnabled(allowed);
  for (const char* name : {kFinishButton, kConfirmButton, kScoreEdit}) {
    if (auto* control = Find(name)) control->SetEnabled(allowed);
  }
}

// ---- scores ------------------------------------------------------------------------

bool CReviewPaperPage::CheckScoreText(const std::string& text) {
  // Leading digits and points, then what follows; no fixed-size buffers, so
  // a long text is judged whole.
  const size_t lead = text.find_first_not_of("0123456789.");
  // substr with npos keeps the whole text. Examples: "7.5" passes, "7." and ".5" fail on their
  // ends, "7.5.1" has two points, and "7a" leaves a rest. "-3" has an empty first part, so a typed
  // negative never gets as far as the range check.
  const std::string first = text.substr(0, lead);
  const bool restEmpty = lead == std::string::npos;
  size_t points = 0;
  for (char c : first) points += c == '.';
  const bool ok = !first.empty() && restEmpty && points <= 1 && first.back() != '.' && first.front() != '.';
  // The toast quotes the text as typed.
  if (!ok) ShowToast("'" + text + "' 分数输入有误");
  return ok;
}

namespace {

// A typed score that passed CheckScoreText as a number. Read without the C
// library's locale: the toolkit takes LC_NUMERIC from the environment, and
// where its decimal point is a comma "7.5" would read as 7.
float ReadTypedScore(const std::string& text) {
  float value = 0.0f;
  // Parses fixed notation only, without the locale, and must consume the whole text.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    // Too many digits: a whole part of zeros only is as good as 0, any other
    // is above every full mark.
    const bool wholeIsZero = text.substr(0, text.find('.')).find_first_not_of('0') == std::string::npos;
    return wholeIsZero ? 0.0f : std::numeric_limits<float>::infinity();
  }
  // A text that is not wholly consumed gives NaN, which CheckScoreRange rejects as over the full
  // mark.
  return error == std::errc() && end == text.data() + text.size() ? value : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

bool CReviewPaperPage::CheckScoreRange(float score, float fullMark) {
  // NaN and infinity get the over-full toast. With a full mark of 15, 15 passes and 15.5 fails.
  if (!std::isfinite(score) || score > fullMark) {
    ShowToast(kOverFullToast);
    return false;
  }
  if (score < 0) {
    ShowToast(kNegativeToast);
    return false;
  }
  return true;
}

void CReviewPaperPage::StoreCurrent() {
  // Hands the current record, as it now stands, to the user object; does nothing without a
  // student.
  if (m_pCurrent) GetUserObj().UpdateWorkDetail(*m_pCurrent);
}

void CReviewPaperPage::ShowCard3Score() {
  if (!m_pCurrent) return;
  // Refreshes the card score with card 3's value and the total with all three cards.
  if (auto* score = Find<CLabelUI>(kCardScore)) score->SetText(Format1(m_pCurrent->scorrectresult.nScoreOfPicC, "分"));
  if (auto* total = Find<CLabelUI>(kTotalScore)) total->SetText(Format1(TotalScore(*m_pCurrent), "分"));
}

void CReviewPaperPage::ConfirmWriteExpressionScore() {
  // An empty box means 0. A bad text or an out-of-range score returns early: the record and labels
  // stay as they were, and the box keeps the typed text. Without the box, the labels are only
  // refreshed.
  if (!m_pCurrent) return;
  UnitTestCorrectResult& result = m_pCurrent->scorrectresult;
  if (auto* edit = Find(kScoreEdit)) {
    const std::string text = edit->GetText();
    if (text.empty()) {
      result.nScoreOfPicC = 0.0f;
    } else {
      if (!CheckScoreText(text)) return;
      const float score = ReadTypedScore(text);
      if (!CheckScoreRange(score, result.nScoreValueOfPicC)) return;
      result.nScoreOfPicC = score;
    }
    StoreCurrent();
  }
  ShowCard3Score();
}

// The score comes from the chooser's notification as a whole number. It is checked against the
// card-3 full mark, stored, and written back as, for example, "12.0".
void CReviewPaperPage::OnCard3FloatScore(int score) {
  if (!m_pCurrent) return;
  UnitTestCorrectResult& result = m_pCurrent->scorrectresult;
  if (auto* edit = Find(kScoreEdit)) {
    if (!CheckScoreRange(static_cast<float>(score), result.nScoreValueOfPicC)) return;
    result.nScoreOfPicC = static_cast<float>(score);
    edit->SetText(Format1(result.nScoreOfPicC));
    StoreCurrent();
  }
  ShowCard3Score();
}

// Runs after each click on card 2. The card-2 score and the total are recomputed from the items,
// which the display has changed.
void CReviewPaperPage::OnSubjectiveMarked() {
  if (!m_pCurrent) return;
  if (auto* score = Find<CLabelUI>(kCardScore)) score->SetText(Format1(Card2Score(*m_pCurrent), "分"));
  if (auto* total = Find<CLabelUI>(kTotalScore)) total->SetText(Format1(TotalScore(*m_pCurrent), "分"));
  StoreCurrent();
}

// ---- finishing -----------------------------------------------------------------------

CReviewPaperStuElement* CReviewPaperPage::FindRow(const std::string& doWorkId, int* index) const {
  // Matches the row's user data case-insensitively and returns the first match; index is written
  // only when non-null.
  if (!m_pStudentList) return nullptr;
  for (int i = 0; i < m_pStudentList->GetCount(); ++i) {
    auto* row = dynamic_cast<CReviewPaperStuElement*>(m_pStudentList->GetItemAt(i));
    if (row && SameText(row->GetUserData(), doWorkId)) {
      if (index) *index = i;
      return row;
    }
  }
  return nullptr;
}

void CReviewPaperPage::FinishMarking() {
  if (!m_pCurrent || !m_pStudentList) return;
  DoWorkRecord& record = *m_pCurrent;
  bool saved = true;
  // The drawing is saved only when the board has a stroke layer. A failed save still marks and
  // stores the record but reports failure.
  auto* board = Find<DrawHandleCtrl>(kCard3Board);
  // A board not drawn on since the student was opened has nothing new: the
  // drawing saved before, if any, stays as it is.
  if (board && board->GetBoard() && board->GetBoard()->GetStrokeLayer()) {
    const std::string path = GetDoodleImagePath(GetUserObj().GetUserId(), record);
    // The record names the drawing only once it is on disk.
    if (!path.empty() && board->SaveDrawing(path)) {
      record.scorrectresult.strPicCGraffitiPath = path;
    } else {
      saved = false;
    }
  }
  // Marked even if the drawing failed, so the record is stored as corrected either way.
  record.bSubjectiveHadCorrected = 1;
  GetUserObj().UpdateWorkDetail(record);
  // SaveCorrectResult is evaluated before saved, so the save runs even when the drawing failed.
  saved = GetUserObj().SaveCorrectResult(record, "") && saved;
  ShowToast(saved ? kDoneToast : kSaveFailedToast);
  // The toast is modal: the page may have been closed meanwhile.
  if (!saved || !m_pCurrent) return;

  int index = -1;
  CReviewPaperStuElement* row = FindRow(m_pCurrent->strDoWorkId, &index);
  if (!row) return;
  row->GetCheckMark()->SetVisible(true);
  row->GetScoreLabel()->SetText(Format1(TotalScore(*m_pCurrent)));
  // Reopens a hidden list so that the teacher sees the move.
  if (auto* panel = Find(kListPanel); panel && !panel->IsVisible()) ToggleStudentList();
  // Selecting the next row switches to that student through the item-select notification. After
  // the last row nothing moves.
  if (index + 1 < m_pStudentList->GetCount()) m_pStudentList->SelectItem(index + 1, false);
}

// ---- card-3 boxes, resolution and keyboard help -------------------------------------

void CReviewPaperPage::ShowReferenceBox(bool show) {
  // Hiding needs only the box. Showing also needs the card-3 top box, the page and a current
  // student.
  auto* box = Find(kReferenceBox);
  if (!box) return;
  if (!show) {
    box->SetVisible(false);
    return;
  }
  auto* top = Find(kCard3TopBox);
  auto* page = Find(kWritePage);
  if (!top || !page || !m_pCurrent) return;
  RECT rc = top->GetPos();
  // A 10px inset inside the card-3 top box, placed relative to the write page.
  rc = {rc.left + 10, rc.top + 10, rc.right - 10, rc.bottom - 10};
  PlaceFloat(box, rc, page->GetPos());
  // The web view, and the browser process behind it, only once a teacher
  // asks for the reference answers; it loads the address kept meanwhile.
  AttachReferenceEngine();
  box->SetVisible(true);
}

void CReviewPaperPage::ShowScoreChooser(bool show) {
  // Hiding also removes the rows, so each showing rebuilds them for the current student.
  auto* chooser = Find<CCard3FloatPage>(kChooser);
  if (!chooser) return;
  if (!show) {
    chooser->RemoveAll();
    chooser->SetVisible(false);
    return;
  }
  auto* top = Find(kCard3TopBox);
  auto* page = Find(kWritePage);
  if (!top || !page || !m_pCurrent) return;
  const UnitTestCorrectResult& result = m_pCurrent->scorrectresult;
  // A full mark outside what the chooser can offer gets no rows; the score
  // is typed then.
  const float full = result.nScoreValueOfPicC;
  const bool offered = std::isfinite(full) && full >= 0 && full <= CCard3FloatPage::kMaxFullMark;
  const float current = result.nScoreOfPicC;
  // A stored 7.5 preselects 7. A score below 0, above kMaxFullMark or not finite preselects
  // nothing (-1).
  const int score = std::isfinite(current) && current >= 0 && current <= CCard3FloatPage::kMaxFullMark
                        ? static_cast<int>(current)
                        : -1;
  // Example: a full mark of 15, a score of 7.5 and status not 4 call ShowScores(15, 7, true).
  // Status 4 shows the rows but lets them ignore the mouse.
  chooser->ShowScores(offered ? static_cast<int>(full) : -1, score, m_pCurrent->nWorkStatus != 4);
  const RECT rc = top->GetPos();
  // A band 515 high ending at the top box's bottom edge, inset 10px on each side.
  PlaceFloat(chooser, {rc.left + 10, rc.bottom - 515, rc.right - 10, rc.bottom}, page->GetPos());
  chooser->SetVisible(true);
}

void CReviewPaperPage::OpenResolutionChooser() {
  const SystemSettingInfo settings = GetUserObj().GetSystemSetting();
  // The display modes are fetched only when the window asks for them.
  CSelScreenResolutionWnd window(nullptr, [] {
    std::vector<DisplayModeGroup> groups;
    GetUserObj().GetSystemSetting().GetDisplayModes(groups);
    return groups;
  });
  window.m_nCurWidth = settings.screenWidth;
  window.m_nCurHeight = settings.screenHeight;
  HWND owner = GetMainFrameWindow();
  if (!owner && m_pManager) owner = m_pManager->GetPaintWindow();
  constexpr DWORD kPopupStyle = 0x96C80000;
  // WS_VISIBLE is masked out, so the window stays hidden until it has been centred and shadowed.
  if (!window.Create(owner, "", kPopupStyle & ~WS_VISIBLE, 0)) return;
  window.CenterWindow();
  window.AttachShadow();
  const UINT answer = window.ShowModal();
  // Only answer 1 with a full-HD or larger choice hides the tip bar and its expand button.
  if (answer == 1 && window.m_nCurWidth >= 1920 && window.m_nCurHeight >= 1080) {
    if (auto* bar = Find(kResolutionBar)) bar->SetVisible(false);
    if (auto* expand = Find(kResolutionExpand)) expand->SetVisible(false);
  }
}

void CReviewPaperPage::DismissKeyboardHelp() {
  // Clears the first-use flag, stores the settings, applies the stored autorun value and saves the
  // settings, then hides the overlay and the card-2 outlines.
  SystemSettingInfo settings = GetUserObj().GetSystemSetting();
  settings.keyboardMsgNotice = 0;
  GetUserObj().SetSystemSetting(settings);
  SetAutoRun(settings.autoRun);
  GetUserObj().SaveSystemSetting();
  if (auto* help = Find(kKeyboardHelp)) help->SetVisible(false);
  if (auto* display = Find<CImageDisplayUI>(kCard2Display)) display->SetOutlineRegions(false);
}

// ---- events, keys and timers ---------------------------------------------------------

void CReviewPaperPage::Notify(TNotifyUI& msg) {
  // Dispatch by notification type and then by sender name, compared case-insensitively.
  if (msg.sType == UI_NOTIFY_CLICK) {
    if (Named(msg, kConfirmButton)) {
      ConfirmWriteExpressionScore();
    } else if (Named(msg, kKeyboardHelpKnow)) {
      DismissKeyboardHelp();
    } else if (Named(msg, kResolutionSet)) {
      OpenResolutionChooser();
    } else if (Named(msg, kResolutionShrink)) {
      if (auto* bar = Find(kResolutionBar)) bar->SetVisible(false);
      if (auto* expand = Find(kResolutionExpand)) expand->SetVisible(true);
    } else if (Named(msg, kResolutionExpand)) {
      if (auto* bar = Find(kResolutionBar)) bar->SetVisible(true);
      if (auto* expand = Find(kResolutionExpand)) expand->SetVisible(false);
    } else if (Named(msg, kExpandShrinkButton)) {
      ToggleStudentList();
    } else if (Named(msg, kFinishButton)) {
      FinishMarking();
    }
  } else if (msg.sType == UI_NOTIFY_SELECTCHANGED) {
    auto* option = dynamic_cast<COptionUI*>(msg.pSender);
    // A non-option sender counts as unselected, so the reference and chooser boxes hide when their
    // option is cleared.
    const bool selected = option && option->IsSelected();
    if (Named(msg, kCard1Option)) {
      SwitchTopicType(0);
    } else if (Named(msg, kCard2Option)) {
      SwitchTopicType(1);
    } else if (Named(msg, kCard3Option)) {
      SwitchTopicType(2);
    } else if (Named(msg, kReferenceOption)) {
      ShowReferenceBox(selected);
    } else if (Named(msg, kScoreMarksOption)) {
      ShowScoreChooser(selected);
    }
  } else if (msg.sType == UI_NOTIFY_ITEMSELECT) {
    if (Named(msg, kStudentList) && m_pStudentList) {
      // wParam carries the selected item's index; the row's user data leads back to the record.
      if (CControlUI* row = m_pStudentList->GetItemAt(static_cast<int>(msg.wParam))) SelectStudent(row->GetUserData());
    }
  } else if (msg.sType == kCard3ScoreNotify) {
    // The chooser's notification carries the chosen score in wParam.
    OnCard3FloatScore(static_cast<int>(msg.wParam));
  } else if (msg.sType == CImageDisplayUI::kClickNotification) {
    OnSubjectiveMarked();
  }
}

LRESULT CReviewPaperPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&) {
  // Acts only after LoadStudents, and only on key-down. It always returns 0 and never sets the
  // handled flag, so keys also reach the focused control.
  if (!m_bLoaded || uMsg != WM_KEYDOWN) return 0;
  auto* tabs = Find<CTabLayoutUI>(kCardTabs);
  const int current = tabs ? tabs->GetCurSel() : -1;
  static constexpr const char* kOptions[] = {kCard1Option, kCard2Option, kCard3Option};
  // Left and right select the neighbouring card option, and its notification switches the tab. For
  // example, on card 2 (index 1), left selects card 1.
  if (wParam == VK_LEFT && current > 0) {
    if (auto* option = Find<COptionUI>(kOptions[current - 1])) option->Selected(true);
  } else if (wParam == VK_RIGHT && current >= 0 && current < 2) {
    if (auto* option = Find<COptionUI>(kOptions[current + 1])) option->Selected(true);
  } else if (wParam == VK_SPACE && m_pCurrent && m_pCurrent->nWorkStatus != 4 && current == 2) {
    ConfirmWriteExpressionScore();
  }
  return 0;
}

void CReviewPaperPage::OnTimer(UINT_PTR timerId, DWORD) {
  // An id of 0 never matches. Each timer is killed before its work runs, so the work can start it
  // again.
  if (timerId != 0 && timerId == m_selectTimer.nTimerId) {
    m_selectTimer.KillTimer();
    SelectedTimerWork();
  } else if (timerId != 0 && timerId == m_refitTimer.nTimerId) {
    m_refitTimer.KillTimer();
    RefitWork();
  }
}

void CReviewPaperPage::RunSelectionTimerNow() {
  // Cancels a pending selection tick and does the work at once.
  m_selectTimer.KillTimer();
  SelectedTimerWork();
}

void CReviewPaperPage::SelectedTimerWork() {
  // Selecting the row reaches SelectStudent through the list's notification, so m_pCurrent is set
  // before the check below.
  if (m_pStudentList) m_pStudentList->SelectItem(m_nCurrentIndex, false);
  if (auto* card2 = Find<COptionUI>(kCard2Option)) card2->Selected(true);
  LayOutNow();
  auto* display = Find<CImageDisplayUI>(kCard2Display);
  if (!Find(kCardTabs) || !display || !m_pCurrent) return;
  sCardLayout layout;
  // The card layout for the student's code id gives card 2 its anchor and question regions.
  LoadUnitTestCardLayout(m_pCurrent->nCodeId, layout);
  display->SetRegions(layout.anchor, layout.questions);
  display->UpdateLayout();
}

void CReviewPaperPage::RefitWork() {
  // Re-lays out, then refits card 1 and card 2 to the new size of the tabs.
  if (!m_pCurrent) return;
  LayOutNow();
  PlaceCard1();
  if (auto* display = Find<CImageDisplayUI>(kCard2Display)) display->UpdateLayout();
}

void CReviewPaperPage::ResetPage() {
  // Clearing m_bLoaded stops key handling and refits. The display drops its items and image, and
  // the help overlay hides.
  m_pCurrent = nullptr;
  m_bLoaded = false;
  m_records.clear();
  if (auto* display = Find<CImageDisplayUI>(kCard2Display)) {
    display->SetItems(nullptr);
    display->ClearImage();
    display->Invalidate();
  }
  if (auto* help = Find(kKeyboardHelp)) help->SetVisible(false);
}
