// CButtonUI: a label that is pressed with the mouse (press and release
// inside it) or with Enter or Space while focused, and then sends "click".
// It shows one of its status images (normal, hot, pushed, focused,
// disabled; an unset one falls back to normal) and a text colour per state.
//
// COptionUI: a button with a selected state. Options sharing a group name
// in one window are exclusive: selecting one unselects the others. Its
// "selectchanged" goes out synchronously inside Selected(), whether a click
// or code changed the state, and only when the state really changes; in a
// group only the option that becomes selected sends it.
//
// CCheckBoxUI: an option that toggles on each click.
#pragma once

#include "platform/toolkit/label.h"

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();

  std::string GetClass() const override;  // "ButtonUI"
  void* GetInterface(const std::string& name) override;  // "Button"
  UINT GetControlFlags() const override;

  bool Activate() override;  // sends "click"
  void SetEnabled(bool enabled = true) override;
  void DoEvent(TEventUI& event) override;

  const std::string& GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(const std::string& image);
  const std::string& GetHotImage() const { return m_sHotImage; }
  void SetHotImage(const std::string& image);
  const std::string& GetPushedImage() const { return m_sPushedImage; }
  void SetPushedImage(const std::string& image);
  const std::string& GetFocusedImage() const { return m_sFocusedImage; }
  void SetFocusedImage(const std::string& image);
  const std::string& GetDisabledImage() const { return m_sDisabledImage; }
  void SetDisabledImage(const std::string& image);
  const std::string& GetForeImage() const { return m_sForeImage; }
  void SetForeImage(const std::string& image);  // drawn over the status image
  const std::string& GetHotForeImage() const { return m_sHotForeImage; }
  void SetHotForeImage(const std::string& image);

  DWORD GetHotTextColor() const { return m_dwHotTextColor; }
  void SetHotTextColor(DWORD color);
  DWORD GetPushedTextColor() const { return m_dwPushedTextColor; }
  void SetPushedTextColor(DWORD color);
  DWORD GetFocusedTextColor() const { return m_dwFocusedTextColor; }
  void SetFocusedTextColor(DWORD color);

  UINT GetButtonState() const { return m_uButtonState; }

  void PaintStatusImage(cairo_t* hDC) override;
  // normalimage, hotimage, pushedimage, focusedimage, disabledimage,
  // foreimage, hotforeimage, hottextcolor, pushedtextcolor, focusedtextcolor.
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  DWORD CurrentTextColor() const override;
  // The status image for the current state, with fallbacks.
  virtual const std::string& CurrentStatusImage() const;

  UINT m_uButtonState = 0;
  std::string m_sNormalImage;
  std::string m_sHotImage;
  std::string m_sPushedImage;
  std::string m_sFocusedImage;
  std::string m_sDisabledImage;
  std::string m_sForeImage;
  std::string m_sHotForeImage;
  DWORD m_dwHotTextColor = 0;
  DWORD m_dwPushedTextColor = 0;
  DWORD m_dwFocusedTextColor = 0;
};

class COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;

  std::string GetClass() const override;  // "OptionUI"
  void* GetInterface(const std::string& name) override;  // "Option"

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  bool Activate() override;  // "click", then select (or toggle without a group)

  const std::string& GetGroup() const { return m_sGroupName; }
  void SetGroup(const std::string& group);
  bool IsSelected() const { return m_bSelected; }
  virtual void Selected(bool selected);

  const std::string& GetSelectedImage() const { return m_sSelectedImage; }
  void SetSelectedImage(const std::string& image);
  const std::string& GetSelectedHotImage() const { return m_sSelectedHotImage; }
  void SetSelectedHotImage(const std::string& image);
  DWORD GetSelectedTextColor() const { return m_dwSelectedTextColor; }
  void SetSelectedTextColor(DWORD color);

  // group, selected, selectedimage, selectedhotimage, selectedtextcolor.
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  DWORD CurrentTextColor() const override;
  const std::string& CurrentStatusImage() const override;

  bool m_bSelected = false;
  std::string m_sGroupName;
  std::string m_sSelectedImage;
  std::string m_sSelectedHotImage;
  DWORD m_dwSelectedTextColor = 0;
};

class CCheckBoxUI : public COptionUI {
 public:
  std::string GetClass() const override;  // "CheckBoxUI"
  void* GetInterface(const std::string& name) override;  // "CheckBox"
  void SetCheck(bool check) { Selected(check); }
  bool GetCheck() const { return IsSelected(); }
};
