// ZUserInfoPage: page 4 of the main frame, the teacher's own page ("我"):
// the round head image, name, account number, schools and classes, the
// bound phone (masked), the service in use and the password button. From
// it the teacher uploads a new head image, changes the bound phone, picks
// or changes the service and changes the password, after which the
// program restarts. The windows it opens and the restart go through
// UserInfoWindowOpeners.
//
// The upload's notices come on a thread of the transfer library; the page
// hands the task id to the UI thread and reads the answer there, so the
// controls and the two settings files are only touched on the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "platform/transferd/up_loader.h"
#include "ui/z_layout_helpers.h"

class ZNetImgUI;

class ZUserInfoPage : public ZVerticalBox, public INotifyUI, public ZUpLoadNotify {
 public:
  static constexpr char kAvatar[] = "ZNetImgUI_ZUserInfoPage_用户头像";
  static constexpr char kSetAvatarButton[] = "CButtonUI_ZUserInfoPage_设置用户头像";
  static constexpr char kChangePasswordButton[] = "CButtonUI_ZUserInfoPage_修改用户密码";
  static constexpr char kChangeServiceButton[] = "CButtonUI_ZUserInfoPage_修改品牌";
  static constexpr char kChooseServiceButton[] = "CButtonUI_ZUserInfoPage_选择服务";
  static constexpr char kChangeMobileButton[] = "CButtonUI_ZUserInfoPage_更换绑定手机号码";
  static constexpr char kMobileLabel[] = "CLabelUI_ZUserInfoPage_绑定的手机号码";
  static constexpr char kServiceNameLabel[] = "CLabelUI_ZUserInfoPage_品牌名";
  static constexpr char kNameEdit[] = "CEditUI_ZUserInfoPage_姓名";
  static constexpr char kAccountEdit[] = "CEditUI_ZUserInfoPage_账号";
  static constexpr char kSchoolsLabel[] = "CLabelUI_ZUserInfoPage_学校";
  static constexpr char kClassesLabel[] = "CLabelUI_ZUserInfoPage_班级";

  static constexpr char kAvatarDialogTitle[] = "更换头像";
  static constexpr char kAvatarFilterName[] = "图像文件(*.bmp;*.jpg;*.jpeg;*.png)";
  static constexpr char kAvatarFilterPatterns[] = "*.bmp;*.jpg;*.jpeg;*.png";
  static constexpr char kAvatarUploadPath[] = "/avatar_upload/person/";
  // Sent to the page's window once a new head image has been taken in
  // (wParam 1) or an upload's answer was refused (wParam 0).
  static constexpr char kAvatarDoneNotify[] = "Notify_ZUserInfoPage_头像上传结束";

  ZUserInfoPage();
  ~ZUserInfoPage() override;

  std::string GetClass() const override { return "ZUserInfoPage"; }
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

  // Opens the service choice; on result 1 the service row shows the user
  // object's current service.
  void OpenSelectBrandWnd();

  // Transfer-library thread.
  void OnUpLoadFinish(std::int64_t id) override;
  void OnUpLoadFail(std::int64_t id) override;

  // Positions 3 to length-3 become '*': "13912345678" -> "139******78";
  // five or fewer characters stay as they are. Counts code points.
  static std::string MaskMobile(const std::string& mobile);
  // The names joined with ",".
  static std::string JoinNames(const std::vector<std::string>& names);

  const std::string& GetHeadImageUrl() const { return m_sHeadImg; }
  std::int64_t GetUploadTaskId() const { return m_nUploadTaskId; }
  ZNetImgUI* GetAvatar() const { return m_pAvatar; }
  // Picks a file and starts its upload (the click on the head image).
  void ChangeAvatar();

 private:
  void BuildControls();
  CControlUI* BuildDetails();
  // The service's name and "修改" when chosen, else "选择服务".
  void ShowServiceRow(bool chosen);
  void ChangePassword();
  void ChangeMobile();
  // UI thread: takes the finished upload's answer.
  void TakeUploadAnswer(std::int64_t id);
  HWND PageWindow() const;

  std::string m_sSkinPath;
  std::string m_sName;
  std::string m_sAccount;
  std::string m_sHeadImg;
  bool m_bOffline = false;
  std::string m_sSchools;
  std::string m_sClasses;
  std::int32_t m_nServiceId = 0;
  std::string m_sServiceName;
  int m_nFont16 = -1;
  int m_nFont13 = -1;
  bool m_bBuilt = false;
  bool m_bRegistered = false;
  HWND m_hPaintWnd = nullptr;
  ZNetImgUI* m_pAvatar = nullptr;
  std::unique_ptr<IUpLoader> m_pUploader;
  // UI thread only: the id is set when UploadFileToURL returns, and every
  // notice is looked at on the UI thread after that.
  std::int64_t m_nUploadTaskId = 0;
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
