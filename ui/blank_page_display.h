// CBlankPageDisplay: what a data page shows in place of an empty list: one
// 136 x 163 picture (the page's own "no data" image, given as a toolkit
// image attribute string) centred both ways in the rectangle it gets. The
// owner shows, hides or removes it; it does nothing else.
#pragma once

#include <string>

#include "platform/toolkit/ui.h"

class CBlankPageDisplay : public CContainerUI {
 public:
  static constexpr const char* kPictureName = "ui_ctrl_image_blankpage_picture";

  explicit CBlankPageDisplay(const std::string& picture);

  std::string GetClass() const override { return "BlankPageDisplay"; }
  void* GetInterface(const std::string& name) override;

  const std::string& GetPicture() const { return m_sPicture; }
  CControlUI* GetPictureControl() const { return m_pPicture; }

 private:
  std::string m_sPicture;
  int m_nPictureWidth = 136;
  int m_nPictureHeight = 163;
  CControlUI* m_pPicture = nullptr;
};

// The blank state every data page shows while it has nothing: the "no data"
// picture of the skin centred on white, whatever colour the frame gives the
// page. Added as the page's last child.
void AddNoDataBlankState(CContainerUI* page);
