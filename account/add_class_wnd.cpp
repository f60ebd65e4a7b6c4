/*
 * Runs the class-creation dialog. It holds a form of one school button and up to kMaxClassRows
 * rows, each with a grade combo and a name edit, a school search page, and a results page. A
 * search or page load posts a pack to m_Queue. The worker calls OnPackFinish, which queries the
 * user object and posts the result back as a message. HandleMessage then passes it to OnSearchDone
 * or OnPageLoaded, which drop any reply whose serial is not the latest. Creation runs row by row
 * as blocking calls, tells the main window about each success and lists the outcomes. The window
 * deletes itself in OnFinalMessage, or in DoModal when creation fails, so it must be
 * heap-allocated.
 */
#include "account/add_class_wnd.h"

#include <algorithm>
#include <memory>

#include "account/school_member_item_view.h"
#include "account/window_result.h"
#include "platform/win/message.h"
#include "shell/helpers_text.h"
#include "shell/project_module_controller.h"
#include "ui/address_control.h"
#include "ui/auto_msg_box.h"
#include "ui/blocking_call.h"
#include "ui/loading_page.h"
#include "ui/message_box.h"
#include "ui/z_combo_ui.h"
#include "ui/z_layout_helpers.h"
#include "store/setting_db.h"
#include "userdata/user_obj.h"

// Static, so it is shared by every window of this class. It stays set for a whole creation, and
// any OnCreateClicked that reaches it meanwhile returns at once.
bool CAddClassWnd::s_bCreating = false;

namespace {

constexpr DWORD kGreen = 0xFF19B200;
constexpr DWORD kLineGrey = 0xFFD2D2D2;
constexpr int kRowHeight = 50;
constexpr UINT kToastMs = 1000;
constexpr UINT kWarningMs = 1500;
constexpr char kSuccess[] = "success";
constexpr char kPageGroup[] = "pageGroup";
// These are the names of the three numbered page options. SelectPageOption and ShowPageOptions
// index m_pPageOptions, which holds them in the same order.
constexpr const char* kPageOptionNames[3] = {"pageOption_1", "pageOption_2", "pageOption_3"};

CControlUI* Space(int width, int height) {
  auto* space = new CControlUI;
  if (width > 0) space->SetFixedWidth(width);
  if (height > 0) space->SetFixedHeight(height);
  return space;
}

CLabelUI* MakeLabel(const std::string& text, int width, int height, int font) {
  auto* label = new CLabelUI;
  label->SetText(text);
  if (width > 0) label->SetFixedWidth(width);
  if (height > 0) label->SetFixedHeight(height);
  label->SetFont(font);
  return label;
}

// Code points of one UTF-8 sequence starting at text[at]; 1 for a stray byte.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx
  // gives 4, and anything else gives 1. For example, the lead byte E4 gives 3.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A sequence cut short by the end of the text, or one with a byte that is not a continuation
  // byte, counts as one stray byte, so the caller always advances by at least one.
  if (at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  return length;
}

char32_t CodePointAt(const std::string& text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
  switch (length) {
    case 2:
      // Worked example for three bytes: E4 B8 AD gives (0x4 << 12) | (0x38 << 6) | 0x2D = 0x4E2D.
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    case 4:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    default:
      // A stray byte comes back as its own value, which is at most 0xFF, so IsClassNameChar
      // refuses it.
      return byte(0);
  }
}

bool IsClassNameChar(char32_t c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // Any other character at or below U+00FF is refused, including spaces, punctuation and Latin-1
  // letters.
  if (c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}') return true;
  // Above U+00FF: Chinese and the full-width brackets （）【】 among them.
  return c > 0xFF && c != 0xFFFD;
}

}  // namespace

// ---- Pure rules -------------------------------------------------------------------

int CAddClassWnd::PageCountOf(std::int32_t total) {
  // This rounds up. For example, a total of 2 * kPageSize + 1 gives 3 pages, and a total of zero
  // or less gives 0, which becomes 1 below.
  const int pages = total <= 0 ? 0 : (total + kPageSize - 1) / kPageSize;
  return pages == 0 ? 1 : pages;
}

CAddClassWnd::PageButtons CAddClassWnd::PageButtonsFor(int page, int pageCount) {
  // The result holds the number on the first option and the index of the selected option. With
  // fewer than 3 pages the labels stay 1 and 2, and a page of 2 or more selects the second option.
  if (pageCount < 3) return {1, page >= 2 ? 1 : 0};
  if (page <= 1) return {1, 0};
  // At the last page the window ends there. For example, page 9 of 9 gives labels 7, 8 and 9 with
  // the third selected, while page 5 of 9 gives 4, 5 and 6 with the middle one selected.
  if (page >= pageCount) return {pageCount - 2, 2};
  return {page - 1, 1};
}

std::string CAddClassWnd::FilterClassName(const std::string& text, bool& dropped, bool& tooLong) {
  dropped = false;
  tooLong = false;
  std::string kept;
  int seen = 0;
  for (std::size_t at = 0; at < text.size();) {
    // The limit is checked before each character is read, so tooLong is set only when more text
    // follows the first kMaxNameChars characters. Dropped characters count toward the limit as
    // well.
    if (seen == kMaxNameChars) {
      tooLong = true;
      break;
    }
    const std::size_t length = SequenceLength(text, at);
    const char32_t c = CodePointAt(text, at, length);
    if (IsClassNameChar(c)) {
      // A kept character is copied as its original bytes, so a multi-byte character stays whole.
      // For example, "一班!" keeps "一班" and sets dropped.
      kept.append(text, at, length);
    } else {
      dropped = true;
    }
    ++seen;
    at += length;
  }
  return kept;
}

// ---- Life -------------------------------------------------------------------------

CAddClassWnd::CAddClassWnd(int showClose) : m_nShowClose(showClose) { m_Queue.SetOwner(this); }

CAddClassWnd::~CAddClassWnd() {
  // The worker uses the window's members: it ends before they go.
  m_Queue.StopWorkThread();
}

UINT CAddClassWnd::DoModal(const std::string&, HWND parent) {
  // The window is created hidden, so it is centred and given its shadow before ShowModal shows it.
  if (!GetHWND() && !Create(parent, "", kDialogStyle & ~WS_VISIBLE, 0)) {
    // On failure the object deletes itself and returns 0, so the caller must not touch the pointer
    // afterwards.
    delete this;
    return 0;
  }
  CenterWindow();
  AttachImageShadow(m_sSkinPath + "ClassMgr/createwndbkimage.png", 27);
  return ShowModal();
}

void CAddClassWnd::OnFinalMessage(HWND hWnd) {
  ZBaseDialog::OnFinalMessage(hWnd);
  // After the base handling the object frees itself, so nothing may use it once the window is
  // gone.
  delete this;
}

CControlUI* CAddClassWnd::Find(const std::string& name) const {
  // The const_cast is there only because FindControl is not const; the lookup itself changes
  // nothing.
  return const_cast<CPaintManagerUI&>(m_PaintManager).FindControl(name);
}

// ---- Building ---------------------------------------------------------------------

void CAddClassWnd::InitPaintManager() {
  m_PaintManager.SetInitSize(kWidth, kHeight);
  // The 50-pixel caption matches the title row, which makes the title row the drag area.
  m_PaintManager.SetCaptionRect({0, 0, 0, 50});
  for (int size : {10, 12, 13, 14, 16, 18, 24, 20, 30}) m_PaintManager.AddFont("微软雅黑", size, false, false, false);
}

std::string CAddClassWnd::Image(const std::string& file, const char* source, const char* corner) const {
  std::string image = "file='" + m_sSkinPath + file + "'";
  if (source) image += std::string(" source='") + source + "'";
  if (corner) image += std::string(" corner='") + corner + "'";
  return image;
}

CControlUI* CAddClassWnd::BuildUI() {
  // The skin path has to be set before anything else is built, because every Image call below
  // prefixes it.
  m_sSkinPath = CPaintManagerUI::GetResourcePath();
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);
  root->Add(BuildTitleRow());
  AddHLine(root, kLineGrey);

  // The outer tab holds the form as item 0 and the results as item 1. ShowCreateResults and
  // OnRecreate switch between them.
  m_pOuterTab = new CTabLayoutUI;
  auto* formPage = new CVerticalLayoutUI;
  formPage->Add(BuildForm());
  m_pOuterTab->Add(formPage);
  auto* results = new CVerticalLayoutUI;
  // ShowCreateResults finds this box by its name and rebuilds its content after each creation.
  results->SetName(kResultsBoxName);
  results->SetInset({51, 0, 20, 0});
  m_pOuterTab->Add(results);
  m_pOuterTab->SelectItem(0);
  root->Add(m_pOuterTab);
  root->Add(Space(0, 10));
  return root;
}

CControlUI* CAddClassWnd::BuildTitleRow() {
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(50);
  row->SetInset({30, 2, 2, 0});
  CLabelUI* title = MakeLabel("创建班级", 150, 0, 4);
  title->SetTextStyle(DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  title->SetTextPadding({0, 13, 0, 0});
  row->Add(title);
  AddFlexibleSpace(row);
  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  close->SetToolTip("关闭");
  close->SetNormalImage(Image("ClassMgr/closebtn.png", "0,0,30,30"));
  close->SetHotImage(Image("ClassMgr/closebtn.png", "0,30,30,60"));
  // A close button hidden here is shown by CreateClasses once a class has been created.
  close->SetVisible(m_nShowClose != 0);
  row->Add(close);
  return row;
}

CButtonUI* CAddClassWnd::MakeCommonButton(const std::string& name, const std::string& text, int width, int height,
                                          int font) {
  auto* button = new CButtonUI;
  if (!name.empty()) button->SetName(name);
  button->SetText(text);
  button->SetFixedWidth(width);
  button->SetFixedHeight(height);
  button->SetFont(font);
  button->SetTextColor(0xFFFFFFFF);
  button->SetNormalImage(Image("tasklane/cmmbtn.png", "0,0,50,25", "10,10,10,10"));
  button->SetHotImage(Image("tasklane/cmmbtn.png", "0,25,50,50", "10,10,10,10"));
  button->SetPushedImage(Image("tasklane/cmmbtn.png", "0,50,50,75", "10,10,10,10"));
  return button;
}

CControlUI* CAddClassWnd::BuildForm() {
  m_pFormTab = new CTabLayoutUI;
  m_pFormTab->SetName(kFormTabName);

  // Item 0: the class form.
  auto* form = new CHorizontalLayoutUI;
  auto* labels = new CVerticalLayoutUI;
  labels->SetFixedWidth(90);
  labels->SetInset({30, 10, 0, 0});
  labels->SetChildPadding(10);
  labels->Add(MakeLabel("所在学校:", 60, 40, 3));
  labels->Add(MakeLabel("所在班级:", 60, 40, 3));
  form->Add(labels);

  auto* column = new CVerticalLayoutUI;
  column->SetInset({12, 10, 0, 0});
  auto* school = new CButtonUI;
  school->SetName(kSchoolButtonName);
  school->SetText(kNoSchoolText);
  school->SetFixedWidth(350);
  school->SetFixedHeight(40);
  school->SetFont(3);
  school->SetTextPadding({12, 0, 30, 0});
  school->SetTextStyle(DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  school->SetNormalImage(Image("ClassMgr/selschool.png", "0,120,350,160"));
  school->SetHotImage(Image("ClassMgr/selschool.png", "0,0,350,40"));
  column->Add(school);
  column->Add(Space(0, 10));
  m_pClassRows = new CVerticalLayoutUI;
  // This height holds one row; UpdateClassRows changes it as rows are added or removed.
  m_pClassRows->SetFixedHeight(kRowHeight);
  column->Add(m_pClassRows);
  m_pAddAgain = new CButtonUI;
  m_pAddAgain->SetText("+ 再建一个");
  m_pAddAgain->SetFixedWidth(90);
  m_pAddAgain->SetFixedHeight(30);
  m_pAddAgain->SetFont(3);
  m_pAddAgain->SetTextColor(kGreen);
  m_pAddAgain->SetPushedTextColor(0xFFFFFFFF);
  m_pAddAgain->SetNormalImage(Image("ClassMgr/addagain.png", "0,0,90,30"));
  m_pAddAgain->SetHotImage(Image("ClassMgr/addagain.png", "0,30,90,60"));
  m_pAddAgain->SetPushedImage(Image("ClassMgr/addagain.png", "0,60,90,90"));
  // Hidden until UpdateClassRows decides, from the row count, whether another row may be added.
  m_pAddAgain->SetVisible(false);
  column->Add(m_pAddAgain);
  auto* okRow = new CHorizontalLayoutUI;
  okRow->SetFixedHeight(50);
  okRow->SetInset({0, 10, 0, 0});
  CButtonUI* ok = MakeCommonButton(kOkButtonName, "确定", 140, 40, 4);
  // Hidden until ApplySchool makes it visible, which InitWindow does even when the database gives
  // no school.
  ok->SetVisible(false);
  okRow->Add(ok);
  AddFlexibleSpace(okRow);
  column->Add(okRow);
  form->Add(column);
  m_pFormTab->Add(form);

  // Item 1: the school search.
  m_pFormTab->Add(BuildSchoolSearch());
  m_pFormTab->SelectItem(0);
  return m_pFormTab;
}

CButtonUI* CAddClassWnd::MakePageButton(const std::string& name, const std::string& text) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFixedWidth(62);
  button->SetFixedHeight(25);
  button->SetFont(1);
  button->SetNormalImage(Image("ClassMgr/option.png", nullptr, "3,3,3,3"));
  button->SetHotImage(Image("ClassMgr/optionselect.png", nullptr, "3,3,3,3"));
  button->SetPushedImage(Image("ClassMgr/optionselect.png", nullptr, "3,3,3,3"));
  button->SetHotTextColor(0xFFFFFFFF);
  // This colour shows while SetPrevNextEnabled has the button disabled at either end of the pages.
  button->SetDisabledTextColor(0xFFBBBFC4);
  return button;
}

CControlUI* CAddClassWnd::BuildSchoolSearch() {
  auto* page = new CVerticalLayoutUI;
  page->SetFixedHeight(320);
  page->SetBkImage(Image("ClassMgr/itembkimage.png", nullptr, "30,15,30,15"));

  auto* top = new CVerticalLayoutUI;
  top->SetFixedHeight(140);
  top->SetBkImage(Image("ClassMgr/schoolpanel1.png", nullptr, "30,30,30,30"));
  auto* titleRow = new CHorizontalLayoutUI;
  titleRow->SetFixedHeight(45);
  titleRow->SetChildPadding(20);
  AddFlexibleSpace(titleRow);
  CLabelUI* title = MakeLabel("选择学校", 60, 0, 3);
  title->SetTextStyle(DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  titleRow->Add(title);
  AddFlexibleSpace(titleRow);
  top->Add(titleRow);
  auto* searchColumn = new CVerticalLayoutUI;
  searchColumn->SetInset({70, 0, 0, 0});
  m_pAddress = new AddressControl;
  m_pAddress->SetName(kAddressName);
  m_pAddress->SetComboWidth(130);
  m_pAddress->SetFixedHeight(30);
  searchColumn->Add(m_pAddress);
  searchColumn->Add(Space(0, 10));
  auto* searchRow = new CHorizontalLayoutUI;
  searchRow->SetFixedWidth(410);
  searchRow->SetFixedHeight(35);
  searchRow->SetBkColor(0xFFFFFFFF);
  searchRow->SetChildPadding(5);
  auto* field = new CHorizontalLayoutUI;
  field->SetBorderSize(1);
  field->SetBorderColor(kLineGrey);
  field->SetInset({1, 1, 1, 1});
  auto* edit = new CEditUI;
  edit->SetName(kSearchEditName);
  edit->SetFont(1);
  // The hint is the edit's text until it gets focus; Notify clears it then and puts it back in the
  // same grey when the edit is left empty.
  edit->SetText(kSearchHint);
  edit->SetTextColor(0xFF999999);
  edit->SetTextPadding({5, 0, 0, 0});
  edit->SetMaxChar(26);
  field->Add(edit);
  searchRow->Add(field);
  auto* buttonColumn = new CVerticalLayoutUI;
  buttonColumn->SetFixedWidth(30);
  AddFlexibleSpace(buttonColumn);
  auto* search = new CButtonUI;
  search->SetName(kSearchButtonName);
  search->SetFixedWidth(20);
  search->SetFixedHeight(20);
  search->SetToolTip("搜索");
  search->SetBkImage(Image("ClassMgr/search1.png"));
  buttonColumn->Add(search);
  AddFlexibleSpace(buttonColumn);
  searchRow->Add(buttonColumn);
  searchColumn->Add(searchRow);
  top->Add(searchColumn);
  page->Add(top);

  auto* bottom = new CVerticalLayoutUI;
  bottom->SetBkImage(Image("ClassMgr/schoolpanel2.png", nullptr, "30,30,30,30"));
  bottom->SetInset({15, 0, 15, 0});
  bottom->Add(Space(0, 18));
  auto* listBox = new CContainerUI;
  listBox->SetFixedHeight(90);
  m_pSchoolList = new CSchoolMemberItemView(this);
  m_pSchoolList->SetName(kSchoolListName);
  listBox->Add(m_pSchoolList);
  m_pLoading = new ZLoadingPage;
  m_pLoading->SetBkColor(0xFFFFFFFF);
  // Floating lets it lie over the school list; Start places it at the list's position.
  m_pLoading->SetFloat(true);
  m_pLoading->SetVisible(false);
  listBox->Add(m_pLoading);
  bottom->Add(listBox);
  bottom->Add(Space(0, 10));

  auto* paging = new CHorizontalLayoutUI;
  paging->SetName(kPagingBarName);
  paging->SetFixedHeight(25);
  paging->SetVisible(false);
  AddFlexibleSpace(paging);
  paging->Add(MakePageButton(kPrevPageName, "上一页"));
  paging->Add(Space(12, 0));
  auto* numbers = new CHorizontalLayoutUI;
  numbers->SetFixedWidth(93);
  numbers->SetChildPadding(5);
  AddFlexibleSpace(numbers);
  for (int i = 0; i < 3; ++i) {
    auto* option = new COptionUI;
    option->SetName(kPageOptionNames[i]);
    // The shared group lets only one page option be selected at a time.
    option->SetGroup(kPageGroup);
    // The tag holds the option's starting number, while page loads read the option's text, which
    // SelectPageOption rewrites.
    option->SetTag(static_cast<UINT_PTR>(i + 1));
    option->SetText(std::to_string(i + 1));
    option->SetFixedWidth(25);
    option->SetFixedHeight(25);
    option->SetFont(1);
    option->SetBkImage(Image("ClassMgr/option.png", nullptr, "3,3,3,3"));
    option->SetSelectedImage(Image("ClassMgr/optionselect.png", nullptr, "3,3,3,3"));
    option->SetSelectedTextColor(0xFFFFFFFF);
    option->SetVisible(false);
    numbers->Add(option);
    m_pPageOptions[i] = option;
  }
  paging->Add(numbers);
  paging->Add(Space(12, 0));
  paging->Add(MakePageButton(kNextPageName, "下一页"));
  AddFlexibleSpace(paging);
  bottom->Add(paging);

  CLabelUI* notFound =
      MakeLabel(std::string("未找到相关学校,若需创建学校,请联系客服(") + kServicePhone + ")", 460, 160, 1);
  notFound->SetName(kNotFoundName);
  notFound->SetFloat(true);
  notFound->SetFixedXY({20, 140});
  notFound->SetTextColor(0xFF999999);
  notFound->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  notFound->SetVisible(false);
  page->Add(bottom);
  page->Add(notFound);

  auto* close = new CButtonUI;
  close->SetName(kCloseSearchName);
  close->SetFloat(true);
  // Floating at a fixed x of 528 - 30 puts the close button near the page's right-hand side.
  close->SetFixedXY({528 - 30, 10});
  close->SetFixedWidth(12);
  close->SetFixedHeight(12);
  close->SetToolTip("关闭");
  close->SetNormalImage(Image("ClassMgr/btn_close_.png", "0,0,12,12"));
  close->SetHotImage(Image("ClassMgr/btn_close_.png", "0,12,12,24"));
  close->SetPushedImage(Image("ClassMgr/btn_close_.png", "0,24,12,36"));
  page->Add(close);
  return page;
}

void CAddClassWnd::InitWindow() {
  // The handle is stored atomically because OnPackFinish reads it on the worker to address its
  // result messages.
  m_hResultWindow.store(GetHWND());
  SchoolRecord school;
  SchoolInfoFromDb(school);
  // Applying even an empty record builds the first class row and shows the OK button, and the
  // school button then shows kNoSchoolText.
  ApplySchool(school);
  std::vector<SchoolRecord> own;
  // The list is the user object's copy; it asks the service only when it has none.
  ui::RunBlocking(GetHWND(), [&own] { GetUserObj().GetSchoolList(own); });
  // Before any search, the list offers the user's own schools.
  m_pSchoolList->SetSchools(own);
}

// ---- Class rows -------------------------------------------------------------------

int CAddClassWnd::GetClassRowCount() const { return m_pClassRows ? m_pClassRows->GetCount() : 0; }

void CAddClassWnd::ApplySchool(const SchoolRecord& school) {
  m_ChosenSchool = school;
  if (CControlUI* button = Find(kSchoolButtonName)) {
    button->SetText(school.schoolName.empty() ? std::string(kNoSchoolText) : school.schoolName);
    button->SetToolTip(school.schoolName);
  }
  // Choosing a school always returns to the form from the search page.
  m_pFormTab->SelectItem(0);
  m_Grades = BuildGradeList(school.period);
  // The rows are rebuilt because each combo's items index m_Grades, and the grade list may just
  // have changed with the school's period.
  ResetClassRows();
  if (CControlUI* ok = Find(kOkButtonName)) ok->SetVisible(true);
}

void CAddClassWnd::ResetClassRows() {
  m_pClassRows->RemoveAll();
  AddClassRow();
  UpdateClassRows();
}

void CAddClassWnd::SetupGradeCombo(CComboUI* combo) {
  combo->SetName(kGradeComboName);
  combo->SetFixedWidth(130);
  combo->SetFixedHeight(40);
  combo->SetItemTextPadding({40, 0, 6, 0});
  // The box's own text clears the chevron at the right.
  combo->SetTextPadding({14, 0, 30, 0});
  combo->SetSelectedItemTextColor(0xFF333333);
  combo->SetNormalImage(Image("ClassMgr/selclass.png", "0,0,130,40"));
  combo->SetHotImage(Image("ClassMgr/selclass.png", "0,40,130,80"));
  combo->SetPushedImage(Image("ClassMgr/selclass.png", "0,80,130,120"));
  combo->SetDisabledImage(Image("ClassMgr/selclass.png", "0,120,130,160"));
  combo->SetDropBoxAttributeList("bkimage=\"file='" + m_sSkinPath +
                                 "homework/comboItemBgnd.png' corner='12,12,12,12'\" vscrollbar=\"true\" "
                                 "bordercolor=\"#FFC9C9C9\" bkcolor=\"#FFFFFFFF\"");
  combo->SetItemFont(3);
  combo->SetSelectedItemBkColor(0xFFE8F7E5);
  combo->SetHotItemBkColor(0xFFE5E5E5);
  combo->SetDropBoxSize({130, 300});
  for (std::size_t i = 0; i < m_Grades.size(); ++i) {
    auto* item = new CListLabelElementUI;
    item->SetFixedHeight(25);
    item->SetText(m_Grades[i].gradeName);
    // The tag is the item's index into m_Grades, and CreateClasses reads the combo's selection as
    // that same index, so the item order must follow m_Grades.
    item->SetTag(i);
    combo->Add(item);
  }
  if (!m_Grades.empty()) combo->SelectItem(0);
}

void CAddClassWnd::AddClassRow() {
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedWidth(410);
  row->SetFixedHeight(kRowHeight);
  row->SetInset({0, 0, 0, 10});
  auto* combo = new ZComboUI;
  SetupGradeCombo(combo);
  row->Add(combo);
  row->Add(Space(10, 0));
  auto* name = new CEditUI;
  name->SetName(kClassNameEditName);
  name->SetFixedWidth(210);
  name->SetFixedHeight(40);
  name->SetFont(3);
  name->SetTextColor(0xFFCACACA);
  name->SetBorderSize(1);
  name->SetBorderColor(kLineGrey);
  name->SetTextPadding({8, 0, 4, 0});
  name->SetText(kClassNameHint);
  row->Add(name);
  auto* remove = new CButtonUI;
  remove->SetName(kDeleteRowName);
  remove->SetText("删除");
  remove->SetFixedWidth(50);
  remove->SetFont(3);
  remove->SetTextColor(kGreen);
  remove->SetHotTextColor(0xFFFF0000);
  // Hidden until UpdateClassRows decides whether this row may be deleted.
  remove->SetVisible(false);
  row->Add(remove);
  m_pClassRows->Add(row);
}

void CAddClassWnd::UpdateClassRows() {
  const int count = m_pClassRows->GetCount();
  for (int i = 0; i < count; ++i) {
    auto* row = dynamic_cast<CContainerUI*>(m_pClassRows->GetItemAt(i));
    if (!row) continue;
    for (int j = 0; j < row->GetCount(); ++j) {
      CControlUI* child = row->GetItemAt(j);
      // Delete buttons show only while there is more than one row, so the last row cannot be
      // removed.
      if (child->GetName() == kDeleteRowName) child->SetVisible(count > 1);
    }
  }
  m_pAddAgain->SetVisible(count < kMaxClassRows);
  // The list's height grows by one row height per row; for example, 3 rows give 3 * 50 = 150
  // pixels. It never goes below one row.
  m_pClassRows->SetFixedHeight(kRowHeight * std::max(count, 1));
}

void CAddClassWnd::RemoveClassRow(CControlUI* deleteButton) {
  CControlUI* row = deleteButton->GetParent();
  // Only a delete button whose row sits directly in the class rows can remove anything; any other
  // button is ignored.
  if (!row || row->GetParent() != m_pClassRows) return;
  m_pClassRows->Remove(row);
  UpdateClassRows();
}

void CAddClassWnd::OnClassNameChanged(CControlUI* control) {
  auto* edit = dynamic_cast<CEditUI*>(control);
  if (!edit || edit->GetText().empty()) return;
  bool dropped = false;
  bool tooLong = false;
  std::string kept = FilterClassName(edit->GetText(), dropped, tooLong);
  // Text that already passes is left alone. Writing it back would raise another text-changed
  // notification and move the caret.
  if (!dropped && !tooLong) return;
  edit->SetText(kept);
  // The caret is put at the end of the shortened text, and focus is given back so that typing can
  // go on.
  edit->SetSel(kept.size(), kept.size());
  m_PaintManager.SetFocus(edit);
  // When characters were dropped and the name was also too long, only the message about the
  // allowed characters is shown.
  ShowToast(dropped ? "只能输入汉字、字母、数字和括号！" : "您最多可以输入20个字！");
}

// ---- School search ----------------------------------------------------------------

void CAddClassWnd::SetPrevNextEnabled(bool prev, bool next) {
  if (CControlUI* button = Find(kPrevPageName)) button->SetEnabled(prev);
  if (CControlUI* button = Find(kNextPageName)) button->SetEnabled(next);
}

void CAddClassWnd::ResetPaging() {
  m_nCurrentPage = 1;
  m_nPageCount = 1;
  SetPrevNextEnabled(false, false);
}

void CAddClassWnd::SearchSchools() {
  if (CControlUI* paging = Find(kPagingBarName)) paging->SetVisible(false);
  if (CControlUI* notFound = Find(kNotFoundName)) notFound->SetVisible(false);
  ResetPaging();
  m_nAreaCode = m_pAddress->GetAreaCode();
  std::string words = Find(kSearchEditName)->GetText();
  // The hint text counts as no search words, so a search with the hint still showing searches by
  // area alone.
  m_sSearchWords = words == kSearchHint ? std::string() : words;
  m_nCurrentPage = 1;
  PostSearchRequest(false);
}

void CAddClassWnd::LoadSchoolPage() {
  // Previous is enabled only above page 1, and next only below the last page.
  SetPrevNextEnabled(m_nCurrentPage > 1, m_nCurrentPage < m_nPageCount);
  SelectPageOption();
  PostSearchRequest(true);
}

void CAddClassWnd::PostSearchRequest(bool isPage) {
  m_SearchResults.clear();
  m_pLoading->Start(m_pSchoolList->GetPos());
  // The pack carries the serial, whether this is a page load, and the area code, and below it the
  // page and the search words. OnPackFinish reads these same fields back.
  CReqPack pack(kSearchRequest, ++m_nSearchSerial, isPage ? 1 : 0, std::to_string(m_nAreaCode));
  pack.nValue2 = m_nCurrentPage;
  pack.strText2 = m_sSearchWords;
  // When no worker can take the search, the matching handler is called at once with an empty
  // result carrying the current serial, so the loading page stops and the search ends as nothing
  // found.
  if (!m_Queue.StartWorkThread() || !m_Queue.PostReqPack(pack)) {
    // No worker: the search is done, with nothing found.
    SchoolSearchResult none;
    none.serial = m_nSearchSerial;
    if (isPage) OnPageLoaded(none);
    else OnSearchDone(none);
  }
}

void CAddClassWnd::OnPackFinish(CReqPack* pack) {
  if (!pack || pack->nType != kSearchRequest) return;
  auto result = std::make_unique<SchoolSearchResult>();
  result->serial = pack->nId;
  // This runs on the worker, so it touches no controls and hands its result to the window thread
  // by message instead.
  GetUserObj().SearchSchool(result->total, pack->strText1, result->schools, static_cast<std::int32_t>(pack->nValue2),
                            pack->strText2, kPageSize);
  const bool isPage = pack->nValue1 != 0;
  // Only a new search sends the total in wParam; a page load sends 0.
  const WPARAM total = isPage ? 0 : static_cast<WPARAM>(result->total);
  PostResultMessage(m_hResultWindow.load(), isPage ? kMsgPageLoaded : kMsgSearchDone, total, std::move(result));
}

void CAddClassWnd::StopLoading() { m_pLoading->Stop(); }

void CAddClassWnd::OnSearchDone(SchoolSearchResult& result) {
  // The serial check is what keeps a late reply from overwriting a newer search's list.
  if (result.serial != m_nSearchSerial) return;  // a newer search is on its way
  m_SearchResults = std::move(result.schools);
  m_nCurrentPage = 1;
  // The page count is derived from the total, and a total of 0 still gives one page.
  m_nPageCount = PageCountOf(result.total);
  ShowPageOptions();
  SelectPageOption();
  SetPrevNextEnabled(false, m_nPageCount > 1);
  // The paging bar shows only when there is more than one page.
  if (CControlUI* paging = Find(kPagingBarName)) paging->SetVisible(result.total > 0 && m_nPageCount > 1);
  if (CControlUI* notFound = Find(kNotFoundName)) notFound->SetVisible(m_SearchResults.empty());
  m_pSchoolList->SetSchools(m_SearchResults);
  StopLoading();
}

void CAddClassWnd::OnPageLoaded(SchoolSearchResult& result) {
  // A page load leaves the paging state alone, since LoadSchoolPage has already set it before
  // posting.
  if (result.serial != m_nSearchSerial) return;
  m_SearchResults = std::move(result.schools);
  m_pSchoolList->SetSchools(m_SearchResults);
  StopLoading();
}

void CAddClassWnd::PrevSchoolPage() {
  if (m_nCurrentPage <= 1) return;
  --m_nCurrentPage;
  LoadSchoolPage();
}

void CAddClassWnd::NextSchoolPage() {
  if (m_nCurrentPage >= m_nPageCount) return;
  ++m_nCurrentPage;
  LoadSchoolPage();
}

void CAddClassWnd::ShowPageOptions() {
  for (int i = 0; i < 3; ++i) {
    m_pPageOptions[i]->SetText(std::to_string(i + 1));
    // Up to three options are shown; for example, 2 pages show the options 1 and 2.
    m_pPageOptions[i]->SetVisible(i < std::min(3, m_nPageCount));
  }
}

void CAddClassWnd::SelectPageOption() {
  const PageButtons buttons = PageButtonsFor(m_nCurrentPage, m_nPageCount);
  if (m_nPageCount >= 3) {
    // With three or more pages the labels slide to follow the current page; with fewer, the labels
    // set by ShowPageOptions stay.
    for (int i = 0; i < 3; ++i) m_pPageOptions[i]->SetText(std::to_string(buttons.first + i));
  }
  // The guard makes OnPageOptionSelected ignore the selection made here, which would otherwise
  // load the page a second time.
  m_bPageSelectGuard = true;
  m_pPageOptions[buttons.selected]->Selected(true);
}

void CAddClassWnd::OnPageOptionSelected(CControlUI* option) {
  if (m_bPageSelectGuard) return;
  auto* button = dynamic_cast<COptionUI*>(option);
  if (!button || !button->IsSelected()) return;
  // The guard is set before the load so that the selection SelectPageOption makes during it is
  // ignored. A later click on a page option clears it again in Notify.
  m_bPageSelectGuard = true;
  // The page number is read from the option's label rather than its tag, since labels move with
  // the paging window.
  const int page = DecimalPrefix(button->GetText());
  if (page < 1 || page > m_nPageCount) return;
  m_nCurrentPage = page;
  LoadSchoolPage();
}

void CAddClassWnd::OnSchoolChosen() { ApplySchool(m_pSchoolList->GetChosenSchool()); }

// ---- Creating ---------------------------------------------------------------------

void CAddClassWnd::ShowToast(const std::string& text) {
  CAutoMsgBox toast;
  toast.ShowMessage(text, GetHWND(), kToastMs);
}

void CAddClassWnd::ShowWarning(const std::string& text) {
  ZMessageBoxDlg box;
  // A warning box that closes by itself after kWarningMs, used for refusals before anything is
  // sent.
  box.ShowMessage(GetHWND(), "提示", text, 0x01 | MB_FLAG_WARNING, true, kWarningMs);
}

void CAddClassWnd::OnCreateClicked() {
  if (s_bCreating) return;
  s_bCreating = true;
  // The school button still showing kNoSchoolText means that no school has been chosen.
  if (Find(kSchoolButtonName)->GetText() == kNoSchoolText) {
    ShowWarning("请选择学校");
    s_bCreating = false;
    return;
  }
  for (int i = 0; i < m_pClassRows->GetCount(); ++i) {
    auto* row = dynamic_cast<CContainerUI*>(m_pClassRows->GetItemAt(i));
    for (int j = 0; row && j < row->GetCount(); ++j) {
      CControlUI* child = row->GetItemAt(j);
      // A name edit that still shows its hint counts as empty just like one with no text, and the
      // first one found stops the whole creation.
      if (child->GetName() == kClassNameEditName && (child->GetText() == kClassNameHint || child->GetText().empty())) {
        ShowWarning("班级名不能为空");
        s_bCreating = false;
        return;
      }
    }
  }
  CreateClasses();
  ShowCreateResults();
  s_bCreating = false;
}

void CAddClassWnd::CreateClasses() {
  // Every field is read before the first service call, so the blocking calls below work from a
  // fixed copy of the rows.
  m_Results.clear();
  std::vector<ClassCreateParams> rows;
  for (int i = 0; i < m_pClassRows->GetCount(); ++i) {
    auto* row = dynamic_cast<CContainerUI*>(m_pClassRows->GetItemAt(i));
    if (!row) continue;
    ClassCreateParams input;
    input.schoolId = m_ChosenSchool.schoolId;
    for (int j = 0; j < row->GetCount(); ++j) {
      CControlUI* child = row->GetItemAt(j);
      if (auto* combo = dynamic_cast<CComboUI*>(child)) {
        const int selected = combo->GetCurSel();
        // A combo with no valid selection leaves period and grade at their default values in
        // ClassCreateParams.
        if (selected >= 0 && static_cast<std::size_t>(selected) < m_Grades.size()) {
          input.period = m_Grades[static_cast<std::size_t>(selected)].period;
          input.grade = m_Grades[static_cast<std::size_t>(selected)].gradeId;
        }
      } else if (child->GetName() == kClassNameEditName) {
        input.className = child->GetText();
      }
    }
    rows.push_back(std::move(input));
  }

  const HWND mainWindow = GetMainFrameWindow();
  for (const ClassCreateParams& row : rows) {
    NewClassRecord created;
    // Each row is its own blocking call, so one refusal does not stop the rows after it.
    std::string result = ui::RunBlocking(GetHWND(), [&] { return GetUserObj().CreateClass(row, created); });
    created.schoolId = m_ChosenSchool.schoolId;
    // A refused class still shows what was typed for it.
    if (created.className.empty()) created.className = row.className;
    m_Results.push_back({created, result});
    if (result != kSuccess) continue;
    // After a success the chosen school is saved as the default for the next time the window
    // opens.
    SaveDefaultSchool(m_ChosenSchool);
    if (win::IsWindow(mainWindow)) {
      auto record = std::make_unique<NewClassRecord>(created);
      // The main window deletes the record when it has taken it.
      win::SendMessage(mainWindow, kMsgClassCreated, 0, reinterpret_cast<LPARAM>(record.release()));
    }
    // After the first success the close button is shown even where the window was opened without
    // one.
    if (CControlUI* close = Find("btnClose")) close->SetVisible(true);
  }
}

void CAddClassWnd::ShowCreateResults() {
  // The results page is shown whatever the outcome; failed rows offer a way back through the
  // recreate button.
  m_pOuterTab->SelectItem(1);
  auto* box = dynamic_cast<CContainerUI*>(Find(kResultsBoxName));
  if (!box) return;
  box->RemoveAll();
  box->Add(Space(0, 10));
  for (const ClassCreateResult& line : m_Results) {
    const bool ok = line.result == kSuccess;
    auto* row = new CHorizontalLayoutUI;
    row->SetFixedHeight(44);
    row->SetInset({20, 0, 20, 0});
    if (!ok) row->SetBkColor(0xFFFFECE8);
    CLabelUI* name = MakeLabel(line.record.className, 220, 44, 3);
    name->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    row->Add(name);
    row->Add(Space(30, 0));
    CLabelUI* status = MakeLabel(ok ? "创建成功" : "创建失败", 70, 44, 3);
    status->SetTextColor(ok ? kGreen : 0xFFE20000);
    status->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // The tooltip shows the service's reply for a failed row.
    if (!ok) status->SetToolTip(line.result);
    row->Add(status);
    if (!ok) {
      row->Add(Space(10, 0));
      CButtonUI* again = MakeCommonButton(kRecreateName, "重新创建", 70, 28, 3);
      again->SetPadding({0, 8, 0, 8});
      row->Add(again);
    }
    box->Add(row);
    AddHLine(box, 0xFFEEEEEE);
  }
  box->Add(Space(0, 30));
  auto* phone = new CHorizontalLayoutUI;
  phone->SetFixedWidth(420);
  phone->SetFixedHeight(50);
  phone->SetBkImage(Image("ClassMgr/phone.png"));
  phone->Add(Space(25, 0));
  phone->Add(MakeLabel("请告诉学生输入您的手机号", 190, 50, 4));
  // The teacher's bound mobile number is what students enter to join the class.
  CLabelUI* number = MakeLabel(GetUserObj().GetBoundMobile(), 115, 50, 4);
  number->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  number->SetTextColor(kGreen);
  phone->Add(number);
  phone->Add(MakeLabel("加入班级", 0, 50, 4));
  box->Add(phone);
}

void CAddClassWnd::OnRecreate() {
  m_pOuterTab->SelectItem(0);
  // The form is rebuilt with one empty row, which keeps the chosen school but discards every typed
  // name.
  ResetClassRows();
}

// ---- Messages and notifications ---------------------------------------------------

LRESULT CAddClassWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (LRESULT lRes; RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if ((uMsg == kMsgSearchDone || uMsg == kMsgPageLoaded) && lParam != 0) {
    // Only this process's own worker hands results over.
    if (!win::CurrentMessageFromOtherProcess()) {
      auto* result = reinterpret_cast<SchoolSearchResult*>(lParam);
      if (uMsg == kMsgSearchDone) OnSearchDone(*result);
      else OnPageLoaded(*result);
    }
    return 0;
  }
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void CAddClassWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  const std::string name = sender ? sender->GetName() : std::string();
  if (msg.sType == UI_NOTIFY_CLICK && sender) {
    if (name == kOkButtonName) OnCreateClicked();
    else if (name == kSchoolButtonName) m_pFormTab->SelectItem(1);
    else if (name == kCloseSearchName) m_pFormTab->SelectItem(0);
    else if (name == kSearchButtonName) SearchSchools();
    else if (name == kPrevPageName) PrevSchoolPage();
    else if (name == kNextPageName) NextSchoolPage();
    else if (name == kDeleteRowName) RemoveClassRow(sender);
    else if (name == kRecreateName) OnRecreate();
    else if (sender == m_pAddAgain && GetClassRowCount() < kMaxClassRows) {
      AddClassRow();
      UpdateClassRows();
    } else if (auto* option = dynamic_cast<COptionUI*>(sender); option && option->GetGroup() == kPageGroup) {
      m_bPageSelectGuard = false;
    }
  } else if (msg.sType == UI_NOTIFY_SELECTCHANGED && sender) {
    if (auto* option = dynamic_cast<COptionUI*>(sender); option && option->GetGroup() == kPageGroup) {
      OnPageOptionSelected(sender);
    }
  } else if (msg.sType == UI_NOTIFY_RETURN && name == kSearchEditName) {
    SearchSchools();
  } else if (msg.sType == kAddressSelectChange && sender == m_pAddress) {
    SearchSchools();
  } else if (msg.sType == UI_NOTIFY_TEXTCHANGED && name == kClassNameEditName) {
    OnClassNameChanged(sender);
  } else if (msg.sType == UI_NOTIFY_SETFOCUS && (name == kClassNameEditName || name == kSearchEditName)) {
    const char* hint = name == kSearchEditName ? kSearchHint : kClassNameHint;
    // Only the hint is cleared, so text the teacher typed survives a return of focus.
    if (sender->GetText() == hint) sender->SetText("");
    if (auto* edit = dynamic_cast<CEditUI*>(sender)) edit->SetTextColor(0xFF333333);
  } else if (msg.sType == UI_NOTIFY_KILLFOCUS && (name == kClassNameEditName || name == kSearchEditName)) {
    const bool search = name == kSearchEditName;
    auto* edit = dynamic_cast<CEditUI*>(sender);
    if (edit && edit->GetText().empty()) {
      edit->SetText(search ? kSearchHint : kClassNameHint);
      // The grey shades match those set when the edits were built, so a hint brought back looks
      // the same as the first one.
      edit->SetTextColor(search ? 0xFF999999 : 0xFFCACACA);
    }
  }
  ZBaseDialog::Notify(msg);
}
