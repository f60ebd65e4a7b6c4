// SelectBrandWnd: the modal window in which a teacher picks the service in
// use among his own (the user object's list), one option per service with
// the one in use selected. "确定" makes a newly picked service the one in
// use through the user object (the service call runs on a worker while the
// window waits with its input blocked), shows a toast of the outcome over
// the window and closes with 1, whether or not anything changed; the window
// has no close button. Up to three services stand in one row of large
// options; more go three to a row of smaller ones in a scrolling box.
//
// Made with new: the window deletes itself when it is destroyed; the caller
// must not touch it after ShowSelectBrandWnd returns. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/base_dialog.h"

class COptionUI;

class SelectBrandWnd : public ZBaseDialog {
 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 400;
  static constexpr UINT kToastMs = 1000;
  // More services than this go into rows of three in a scrolling box.
  static constexpr int kOneRowMax = 3;
  static constexpr int kPerRow = 3;
  static constexpr char kTitle[] = "请选择您使用的服务";
  static constexpr char kOptionsBox[] = "phorbrand_show_hor";
  static constexpr char kOkButton[] = "BrandOk";
  static constexpr char kOptionGroup[] = "brandoption";
  static constexpr char kSucceeded[] = "修改成功";
  static constexpr char kFailed[] = "修改失败";
  static constexpr char kShadowImage[] = "ClassMgr/brandwndbkimage.png";

  // "SelectBrandNAME_<index>": the option of the index-th service.
  static std::string OptionName(int index);
  // "phorshow_<row>": a row of the scrolling box.
  static std::string RowName(int row);

  explicit SelectBrandWnd(std::int32_t currentService);
  ~SelectBrandWnd() override;

  std::string GetWindowClassName() const override { return "SelectBrandWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;

  // The window over parent for the user object's current service, run
  // modally: the one line the teacher's own page needs. 1 after "确定",
  // 0 when the window could not be made.
  static UINT DoModal(HWND parent);

  std::int32_t GetCurrentService() const { return m_nCurrentService; }
  int GetServiceCount() const { return m_nServiceCount; }

 protected:
  // The toast over the window (CMessageWnd); tests record it instead.
  virtual void ShowToast(const std::string& text);

 private:
  void BuildServiceOptions();
  COptionUI* FindSelectedOption() const;
  void Confirm();

  std::string m_sSkinPath;
  std::int32_t m_nCurrentService;
  int m_nServiceCount = 0;
};

// Creates the window over parent when it has none yet, centres it, puts its
// shadow picture around it and runs it modally; the window deletes itself
// when it closes. 1 after "确定", 0 when the window could not be made.
UINT ShowSelectBrandWnd(SelectBrandWnd* window, HWND parent);
