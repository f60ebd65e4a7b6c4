// CScrollBarUI: a vertical or horizontal scroll bar, drawn from skin
// images: the background ("bk"), two arrow buttons ("button1" up/left,
// "button2" down/right), the thumb and the rail (a grip drawn centred on
// the thumb), each with normal, hot, pushed and disabled states.
//
// A bar made by CContainerUI::EnableScrollBar sits in its owner's slot:
// the position and range it shows are the owner's (GetScrollPos,
// GetScrollRange), and what the user does calls the owner's virtual
// scrolling (LineUp/LineDown, PageUp/PageDown, SetScrollPos), so a
// container that scrolls in its own way gets the calls. A bar without an
// owner keeps position and range itself.
//
// The user: arrow buttons move a line, a press on the track pages towards
// the press, both repeating while held (a manager timer); the thumb is
// dragged; the wheel over the bar scrolls the owner. The bar never takes
// the keyboard focus.
#pragma once

#include "platform/toolkit/control.h"

class CContainerUI;

class CScrollBarUI : public CControlUI {
 public:
  static constexpr int kDefaultSize = 16;

  CScrollBarUI();

  std::string GetClass() const override;  // "ScrollBarUI"
  void* GetInterface(const std::string& name) override;  // "ScrollBar"

  CContainerUI* GetOwner() const { return m_pOwner; }
  void SetOwner(CContainerUI* owner) { m_pOwner = owner; }
  bool IsHorizontal() const { return m_bHorizontal; }
  // Also swaps the fixed width and height (the bar's thickness).
  void SetHorizontal(bool horizontal = true);

  // Along the bar's axis. With an owner these read and set the owner's
  // values without laying it out (the owner's SetScrollPos does that).
  int GetScrollRange() const;
  void SetScrollRange(int range);
  int GetScrollPos() const;
  void SetScrollPos(int pos);
  // Pixels one arrow click moves; 0: the owner's line size.
  int GetLineSize() const { return m_nLineSize; }
  void SetLineSize(int size) { m_nLineSize = size; }

  bool GetShowButton1() const { return m_bShowButton1; }
  void SetShowButton1(bool show);
  bool GetShowButton2() const { return m_bShowButton2; }
  void SetShowButton2(bool show);

  // Image strings; an unset hot, pushed or disabled image falls back to
  // the normal one.
  enum class Part { Button1, Button2, Thumb, Rail, Bk };
  enum class State { Normal, Hot, Pushed, Disabled };
  const std::string& GetImage(Part part, State state) const;
  void SetImage(Part part, State state, const std::string& image);
  // The names the skins use.
  void SetThumbNormalImage(const std::string& image) { SetImage(Part::Thumb, State::Normal, image); }
  void SetThumbHotImage(const std::string& image) { SetImage(Part::Thumb, State::Hot, image); }
  void SetThumbPushedImage(const std::string& image) { SetImage(Part::Thumb, State::Pushed, image); }
  void SetBkNormalImage(const std::string& image) { SetImage(Part::Bk, State::Normal, image); }
  void SetBkHotImage(const std::string& image) { SetImage(Part::Bk, State::Hot, image); }
  void SetBkPushedImage(const std::string& image) { SetImage(Part::Bk, State::Pushed, image); }
  void SetRailNormalImage(const std::string& image) { SetImage(Part::Rail, State::Normal, image); }

  // Where the parts are now (for painting, hit tests and tests).
  RECT GetButton1Rect() const;
  RECT GetButton2Rect() const;
  RECT GetThumbRect() const;

  void SetFocus() override {}  // clicking a bar leaves the focus where it is
  void DoEvent(TEventUI& event) override;
  void DoPaint(cairo_t* hDC, const RECT& rcPaint) override;
  // button1normalimage .. bkdisabledimage, showbutton1, showbutton2,
  // hor, linesize, range, value.
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  struct Geometry {
    RECT button1;
    RECT button2;
    RECT track;  // between the buttons
    RECT thumb;
  };
  Geometry Layout() const;
  // What the pressed part does once (and again while it is held).
  void Step();
  void ScrollBy(int pixels);
  void PagesTowards(POINT pt);
  State StateOf(Part part) const;

  enum class Pressed { None, Button1, Button2, Thumb, TrackBefore, TrackAfter };

  CContainerUI* m_pOwner = nullptr;
  bool m_bHorizontal = false;
  int m_nRange = 100;  // without an owner
  int m_nScrollPos = 0;
  int m_nLineSize = 0;
  bool m_bShowButton1 = true;
  bool m_bShowButton2 = true;
  std::string m_images[5][4];

  bool m_bHot = false;
  Part m_hotPart = Part::Bk;
  Pressed m_pressed = Pressed::None;
  POINT m_ptPress;
  POINT m_ptLast;
  int m_nPressPos = 0;
  bool m_bRepeating = false;
};
