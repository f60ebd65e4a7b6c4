// CUnitTestElement: one unit test of one class in the unit-test list: the
// unit test's name in the title bar, a column header, then the class, the
// count of collected against expected submissions and the operation cell
// the online list's class rows have too (CWorkStateRow), with the unit-test
// list's own button names.
#pragma once

#include <cstdint>
#include <string>

#include "check/work_state_row.h"

class CUnitTestElement : public CWorkStateRow {
 public:
  static constexpr char kReceiveButton[] = "CButtonUI_UnitTestElement_收作业";
  static constexpr char kViewButton[] = "CButtonUI_UnitTestElement_查看";
  static constexpr char kMoreButton[] = "CButtonUI_UnitTestElement_更多操作";
  static constexpr char kReceiveAgainButton[] = "CButtonUI_UnitTestElement_重新接收";
  static constexpr char kStopReceiveButton[] = "CButtonUI_UnitTestElement_停止接收";
  static constexpr char kStopDeleteButton[] = "CButtonUI_UnitTestElement_停止删除";
  static constexpr char kCancelCopyButton[] = "CButtonUI_UnitTestElement_取消拷贝到U盘";
  static constexpr WorkRowNames kNames = {kReceiveButton,     kViewButton,       kMoreButton,      kReceiveAgainButton,
                                          kStopReceiveButton, kStopDeleteButton, kCancelCopyButton};

  // Registers with the new-work query agent.
  CUnitTestElement();
  std::string GetClass() const override { return "CUnitTestElement"; }

  // The item this row shows: codeId and classId for its queries.
  void SetUnitTest(std::int32_t codeId, std::int32_t classId, const std::string& name);
  void SetClassName(const std::string& name);
  void SetCounts(long received, long expected);

  CLabelUI* GetNameLabel() const { return m_pName; }
  CLabelUI* GetClassLabel() const { return m_pClassName; }
  CLabelUI* GetCountLabel() const { return m_pCount; }

 protected:
  std::int64_t QueryNewWork() override;

 private:
  CControlUI* BuildColumnHeader();
  CControlUI* BuildDataRow();

  std::int32_t m_nCodeId = 0;
  std::int32_t m_nClassId = 0;
  CLabelUI* m_pName = nullptr;
  CLabelUI* m_pClassName = nullptr;
  CLabelUI* m_pCount = nullptr;
};

// The row key "%ld&%ld" of (classId, codeId).
std::string UnitTestRowKey(std::int32_t classId, std::int32_t codeId);
