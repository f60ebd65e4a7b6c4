// CAutoLearningElement: the row of one chapter in the self-study page's
// catalogue tree: the chapter's name and the operation cell the other
// homework lists' rows share (CWorkStateRow) with the self-study names and
// without the more menu. The row's control name is its key.
#pragma once

#include <cstdint>
#include <string>

#include "check/work_state_row.h"

class CAutoLearningElement : public CWorkStateRow {
 public:
  static constexpr char kReceiveButton[] = "CButtonUI_CAutoLearningElement_收作业";
  static constexpr char kViewButton[] = "CButtonUI_CAutoLearningElement_查看";
  static constexpr char kMoreButton[] = "CButtonUI_CAutoLearningElement_更多操作";
  static constexpr char kReceiveAgainButton[] = "CButtonUI_CAutoLearningElement_重新接收";
  static constexpr char kStopReceiveButton[] = "CButtonUI_CAutoLearningElement_取消接收";
  static constexpr char kStopDeleteButton[] = "CButtonUI_CAutoLearningElement_停止删除";
  static constexpr char kCancelCopyButton[] = "CButtonUI_CAutoLearningElement_取消拷贝到U盘";
  static constexpr WorkRowNames kNames = {kReceiveButton,     kViewButton,       kMoreButton,      kReceiveAgainButton,
                                          kStopReceiveButton, kStopDeleteButton, kCancelCopyButton};
  static constexpr int kHeight = 40;
  static constexpr int kStateWidth = 450;

  CAutoLearningElement();
  std::string GetClass() const override { return "CAutoLearningElement"; }

  // The chapter this row shows, and what it shows: a collection of its key
  // when the user object has one, else its new works (count > 0: both
  // buttons and the badge) or, with flag, both buttons, or neither.
  void SetChapter(std::int32_t classId, std::int32_t productId, const std::string& chapterId,
                  const NewWorkCountEntry* newWork, bool flag);
  // The row as SetChapter leaves it, without asking the collections.
  void ShowNewWork(const NewWorkCountEntry* newWork, bool flag);

  std::int32_t GetClassId() const { return m_nClassId; }
  std::int32_t GetProductId() const { return m_nProductId; }
  const std::string& GetChapterId() const { return m_sChapterId; }
  CLabelUI* GetNameLabel() const { return m_pName; }

  // The row a button of it belongs to, or null.
  static CAutoLearningElement* Of(CControlUI* control);

 protected:
  // The page asks for the new works of a whole book at once.
  std::int64_t QueryNewWork() override { return 0; }

 private:
  std::int32_t m_nClassId = 0;
  std::int32_t m_nProductId = 0;
  std::string m_sChapterId;
  CLabelUI* m_pName = nullptr;
};

// The row key "%ld_%ld_%s" of (class, book, chapter).
std::string AutoLearningRowKey(std::int32_t classId, std::int32_t productId, const std::string& chapterId);
