// CClassAddMemberWnd: the modal window in which a teacher adds a student to
// one class, either by looking up an existing account by its number (on the
// window's own worker, request 12121) or by registering a new student
// account with the fixed initial password. Each student added is posted to
// the main window as 3026 (wParam the class id, lParam the user id).
//
// The caller owns the object (usually on its stack), sets the class id and
// runs DoModal. Results: 1 from the close button, "查看学生列表" and after a
// student was added from the look-up page; 2 after message 2038. Pages of
// the tab layout: 0 look-up, 1 new account, 2 new-account success.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/toolkit/ui.h"
#include "service/user_info_record.h"
#include "shell/req_pack_queue.h"
#include "ui/base_dialog.h"

class ZNetImgUI;

// What one look-up found, handed to the window with its message.
struct StudentLookupResult {
  std::int64_t serial = 0;  // the look-up's number; older ones are dropped
  UserInfoRecord user;      // user id 0: nobody found
};

class CClassAddMemberWnd : public ZBaseDialog, public CPackHandle {
 public:
  static constexpr UINT kMsgLookupDone = 3146;   // lParam a StudentLookupResult*
  static constexpr UINT kMsgCloseRequest = 2038;
  static constexpr UINT kMsgStudentAdded = 3026;  // to the main window
  static constexpr std::int32_t kLookupRequest = 12121;
  static constexpr int kWidth = 470;
  static constexpr int kHeight = 290;
  static constexpr const char* kInitialPassword = "470385";
  static constexpr std::int32_t kNewStudentSex = 2;

  static constexpr const char* kCloseName = "CButtonUI_CClassAddMemberWnd_关闭窗口";
  static constexpr const char* kExistingOptionName = "COptionUI_CClassAddMemberWnd_已有账号";
  static constexpr const char* kNewOptionName = "COptionUI_CClassAddMemberWnd_新建账号";
  static constexpr const char* kPagesName = "CTabLayoutUI_CClassAddMemberWnd_已有账号_新建账号切换标签";
  static constexpr const char* kAccountEditName = "EditName_CClassAddMemberWnd_搜索输入框";
  static constexpr const char* kSearchButtonName = "CButtonUI_CClassAddMemberWnd_搜索";
  static constexpr const char* kFoundRowName = "ui_ctrl_hlayout_classaddmember_memberinformation";
  static constexpr const char* kAddBoxName = "ui_ctrl_hlayout_classaddmember_bottom";
  static constexpr const char* kAddButtonName = "CButtonUI_CClassAddMemberWnd_添加学生";
  static constexpr const char* kStatusName = "ui_ctrl_label_classaddmember_loadingtip";
  static constexpr const char* kFoundNameLabel = "ui_ctrl_label_classaddmember_name";
  static constexpr const char* kStudentNameEditName = "EditName_CClassAddMemberWnd_学生名输入框";
  static constexpr const char* kCreateButtonName = "CButtonUI_CClassAddMemberWnd_确定创建学生账号";
  static constexpr const char* kNewAccountLabel = "CLabelUI_CClassAddMemberWnd_新建学生账号和密码";
  static constexpr const char* kShowListName = "CButtonUI_CClassAddMemberWnd_查看学生列表";
  static constexpr const char* kContinueName = "CButtonUI_CClassAddMemberWnd_继续新建账号";
  static constexpr const char* kAccountHint = "请输入学生的账号";
  static constexpr const char* kNotFoundText = "未查找到相关用户！";

  CClassAddMemberWnd();
  ~CClassAddMemberWnd() override;

  void SetClassId(std::int32_t classId) { m_nClassId = classId; }
  std::int32_t GetClassId() const { return m_nClassId; }
  // Creates the window over parent, centres it and runs it modally; the
  // text is not used.
  UINT DoModal(const std::string& text, HWND parent);

  std::string GetWindowClassName() const override { return "CClassAddMemberWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;
  // The worker: request 12121 looks the user up.
  void OnPackFinish(CReqPack* pack) override;

  // The user id the last look-up asked for.
  std::int32_t GetLookedUpUserId() const { return m_nLookupUserId; }

 protected:
  // A refusal over the window for 1000 ms (CAutoMsgBox).
  virtual void ShowToast(const std::string& text);
  // The warning box titled "提示"; autoClose closes it after 1500 ms.
  virtual void ShowWarning(const std::string& text, bool autoClose);
  // The class windows' toast (CMessageWnd) for 1000 ms.
  virtual void ShowDone(const std::string& text);

 private:
  std::string Image(const std::string& file, const char* source, const char* corner = nullptr) const;
  CButtonUI* MakeBlueButton(const std::string& name, const std::string& text, int width, int height);
  CEditUI* MakeBorderedEdit(const std::string& name, int width);
  CControlUI* BuildLookupPage();
  CControlUI* BuildNewAccountPage();
  CControlUI* BuildSuccessPage();
  void ShowPage(int page);

  void StartSearch();
  void OnSearchResult(const StudentLookupResult& result);
  void AddFoundStudent();
  void CreateStudentAccount();
  void ShowNewAccountForm();
  void PostStudentAdded(std::int32_t userId);

  CControlUI* Find(const std::string& name) const;

  std::int32_t m_nClassId = 0;
  std::string m_sSkinPath;
  ZNetImgUI* m_pPhoto = nullptr;
  CLabelUI* m_pFoundName = nullptr;
  CEditUI* m_pAccountEdit = nullptr;
  CEditUI* m_pStudentNameEdit = nullptr;
  std::int32_t m_nLookupUserId = 0;
  std::int64_t m_nLookupSerial = 0;
  std::atomic<HWND> m_hResultWindow{nullptr};
  CReqPackQueue m_Queue;
};
