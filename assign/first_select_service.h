// FirstSelectService: page 1 of the assignment wizard, where the teacher
// picks the service (brand) the homework belongs to. The options are built
// once, from the services the user object holds when the page is made
// (after sign-in), four to a row; confirming makes the chosen one the
// service in use. The wizard shows the page only to a teacher without a
// service in use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "service/service_state_records.h"
#include "ui/z_layout_helpers.h"

class FirstSelectService : public ZVerticalBox, public INotifyUI {
 public:
  static constexpr char kOptionName[] = "fstserviceopt";
  static constexpr char kOptionGroup[] = "firstpaggesrvoption";
  static constexpr char kOkButtonName[] = "firstpageokbtn";
  static constexpr char kOptionBoxName[] = "CVerticalLayoutUI_FirstSelectService_服务选项";
  static constexpr char kNoChoiceText[] = "请选择一个品牌";
  static constexpr int kOptionsPerRow = 4;

  FirstSelectService();
  ~FirstSelectService() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

  // Called for "firstpageokbtn": false (after its message) when no service
  // is chosen; otherwise asks the service to switch and returns true, also
  // when the service refused: the wizard goes on with the service in use.
  bool Confirm();
  std::int32_t GetChosenServiceId() const { return m_chosenServiceId; }

  // The option's user data as a service id: decimal text, 0 for anything
  // else.
  static std::int32_t ServiceIdOf(const std::string& userData);

 private:
  void BuildOptions(CVerticalLayoutUI* box, const std::vector<VpaneServiceRecord>& services);

  std::int32_t m_chosenServiceId = 0;
  bool m_bRegistered = false;
};
