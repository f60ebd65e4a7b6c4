/*
 * Builds and fills the tree row for one chapter of the self-study catalogue: a name label beside
 * the shared operation cell. SetChapter stores the class, book and chapter ids and names the
 * control after the row key, which is what the page's lookups search for. It then shows either the
 * user object's collection state for that key or the new-work actions through ShowNewWork. Of
 * walks up the parent chain from a clicked button to find its row.
 */
#include "check/auto_learning_element.h"

#include "shell/helpers_data_paths.h"
#include "ui/z_layout_helpers.h"
#include "userdata/recv_detail.h"
#include "userdata/user_obj.h"

std::string AutoLearningRowKey(std::int32_t classId, std::int32_t productId, const std::string& chapterId) {
  // Same key as the control name and the collection records, so rows, records and lookups agree.
  return MakeRecordKey(classId, productId, chapterId);
}

CAutoLearningElement::CAutoLearningElement() : CWorkStateRow(kNames) {
  // The node's label shares the line with this row; the buttons keep their room.
  SetMinWidth(kStateWidth);
  auto* line = new ZHorizontalBox;
  line->SetFixedHeight(kHeight);
  // The tree node's own label shows the name; this one keeps its room.
  m_pName = WorkRowLabel("", 3, DT_VCENTER | DT_END_ELLIPSIS, 0xff000000, 0, kHeight);
  m_pName->SetTextPadding({10, 0, 10, 0});
  line->Add(m_pName);
  line->Add(
      BuildStateColumn({kStateWidth, kHeight, kHeight, "homework/newworkcounts_bk.png", 22, 13, true, false, true}));
  GetMoreButton()->SetVisible(false);
  GetResultLabel()->SetTextStyle(DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  Add(line);
}

void CAutoLearningElement::SetChapter(std::int32_t classId, std::int32_t productId, const std::string& chapterId,
                                      const NewWorkCountEntry* newWork, bool flag) {
  m_nClassId = classId;
  m_nProductId = productId;
  m_sChapterId = chapterId;
  const std::string key = AutoLearningRowKey(classId, productId, chapterId);
  // The page finds rows by this name, so it must stay the key.
  SetName(key);
  // Both buttons carry the chapter id, which the page's click handler reads back.
  GetReceiveButton()->SetUserData(chapterId);
  GetViewButton()->SetUserData(chapterId);
  SetButtonTags(static_cast<UINT_PTR>(productId));
  RecvDetail task;
  // A result of 1 means a collection record exists for the key; its state takes precedence over
  // the new-work view.
  if (GetUserObj().GetRecvState(key, task) == 1) {
    ShowReceiveState(task);
    // An ended collection still offers the actions, with the buttons forced visible.
    if (task.nState == RecvDetail::kStateEnded) ShowNewWork(newWork, true);
    return;
  }
  ShowNewWork(newWork, flag);
}

void CAutoLearningElement::ShowNewWork(const NewWorkCountEntry* newWork, bool flag) {
  ShowActions();
  // A null entry or a zero count shows no badge; the buttons then depend on flag alone.
  const bool counted = newWork && newWork->addCount > 0;
  GetReceiveButton()->SetVisible(counted || flag);
  GetViewButton()->SetVisible(counted || flag);
  GetBadge()->SetVisible(counted);
  if (counted) GetBadge()->SetText(std::to_string(newWork->addCount));
}

CAutoLearningElement* CAutoLearningElement::Of(CControlUI* control) {
  for (CControlUI* c = control; c; c = c->GetParent())
    if (auto* row = dynamic_cast<CAutoLearningElement*>(c)) return row;
  return nullptr;
}
