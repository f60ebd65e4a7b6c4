// CMyEduAdviserWnd: the contact card of the education adviser the service
// assigns to the teacher's schools (name, phone, QQ, remarks, photo and
// WeChat code), opened modally over the main window from the help menu.
// The service is asked while the window opens; no school, no answer or an
// empty list leave the card empty with its default pictures. Of several
// advisers the first is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/edu_adviser_record.h"
#include "ui/base_dialog.h"

class CMyEduAdviserWnd : public ZBaseDialog {
 public:
  // The signed-in teacher's schools, from the user object.
  CMyEduAdviserWnd();
  // These schools instead.
  explicit CMyEduAdviserWnd(std::vector<std::int64_t> schoolIds);
  ~CMyEduAdviserWnd() override;

  // Creates the window over parent, centres it, gives it its shadow and runs
  // it modally; returns the modal result.
  UINT DoModal(HWND parent);

  // "101,205": the ids joined by commas, no trailing comma.
  static std::string JoinSchoolIds(const std::vector<std::int64_t>& ids);

  std::string GetWindowClassName() const override { return "CMyEduAdviserWnd"; }
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;

  // Fills the card with the adviser; the photo and the code are loaded in
  // the background and replace the default pictures when they arrive.
  void ShowAdviser(const EduAdviserRecord& adviser);

 private:
  std::optional<std::vector<std::int64_t>> schoolIds_;
  std::string resourcePath;
};
