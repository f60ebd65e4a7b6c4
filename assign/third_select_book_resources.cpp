// Page 3's chapter half: the catalogue tree, the load of a chapter's
// resources on the page's worker, and the resource rows with their tick
// options, reading settings and select buttons.
#include <algorithm>
#include <optional>
#include <map>
#include <utility>

#include "assign/book_chapter_tree_node.h"
#include "assign/homework_selection.h"
#include "assign/resource_kinds.h"
#include "assign/third_select_book.h"
#include "assign/third_select_book_parts.h"
#include "assign/wizard_controls.h"
#include "assign/z_state_option.h"
#include "platform/win/message.h"
#include "ui/blank_page_display.h"
#include "ui/blocking_call.h"
#include "ui/loading_page.h"
#include "ui/z_combo_ui.h"
#include "ui/z_list_cell.h"
#include "userdata/user_obj.h"

using namespace third_select_book;
using wizard_controls::kGreen;

namespace {

constexpr DWORD kTickedRowColor = 0xFFECFFE9;

// A reading-setting combo of a tick option's row, or null.
CComboUI* SettingCombo(COptionUI* option, const char* name) {
  auto* line = static_cast<CContainerUI*>(option->GetParent()->GetInterface("Container"));
  auto* box = line ? line->GetItemAt(1) : nullptr;
  auto* settings = box ? static_cast<CContainerUI*>(box->GetInterface("Container")) : nullptr;
  if (!settings) return nullptr;
  for (int i = 0; i < settings->GetCount(); ++i) {
    CControlUI* control = settings->GetItemAt(i);
    if (control->GetName() == name) return static_cast<CComboUI*>(control->GetInterface("Combo"));
  }
  return nullptr;
}

}  // namespace

// ---- shared pieces -------------------------------------------------------------

const BookResourceRecord* third_select_book::ResourceOfSelectButton(CControlUI* button) {
  auto* option = button ? reinterpret_cast<CControlUI*>(button->GetTag()) : nullptr;
  return option ? reinterpret_cast<const BookResourceRecord*>(option->GetTag()) : nullptr;
}

// ---- the book and its tree -----------------------------------------------------------

void ThirdSelectBook::OnBookChosen(CControlUI* bookButton) {
  const auto* book = reinterpret_cast<const ServiceProductRecord*>(bookButton->GetTag());
  // Only the cards of the page shown point into its book list.
  if (!book || book < m_books.data() || book >= m_books.data() + m_books.size()) return;
  HomeworkSelection& selection = HomeworkSelection::Get();
  selection.book = *book;
  // The chapter belonged to the book before; a load still on its way for
  // it is dropped when it comes back.
  selection.chapter = CatalogueNode{};

  m_catalogue.clear();
  const std::string packageId = selection.book.packageId;
  std::vector<CatalogueNode> catalogue;
  ui::RunBlocking(m_hMainWnd, [&] { return GetUserObj().GetBookCatalogues(catalogue, packageId, ""); });
  m_catalogue = std::move(catalogue);

  ShowInnerTab(1);
  m_pChapterLabel->SetText("");
  m_chapterResources.clear();
  m_pResourceArea->RemoveAll();
  m_ticked.clear();
  m_lastSelect.reset();
  selection.resources.clear();
  BuildChapterTree();
  selection.bookName = selection.book.productName;
}

void ThirdSelectBook::BuildChapterTree() {
  m_pCurrentNode = nullptr;
  m_pTree->RemoveAll();
  m_pTree->SetScrollPos({0, 0});

  const std::string box = "file='" + m_sSkin + "tasklane/nodebox.png' dest='0,12,16,28' source='";
  auto makeFolder = [&](const CatalogueNode& chapter) {
    auto* node = new BookChapterTreeNode(chapter.name);
    CCheckBoxUI* folder = node->GetFolderButton();
    folder->SetNormalImage(box + "0,0,16,16'");
    folder->SetHotImage(box + "0,16,16,32'");
    folder->SetSelectedImage(box + "0,32,16,48'");
    folder->SetSelectedHotImage(box + "0,48,16,64'");
    return node;
  };
  BookChapterTreeNode* first = nullptr;
  auto makeLeaf = [&](const CatalogueNode& chapter) {
    auto* node = new BookChapterTreeNode(chapter.name);
    node->SetName(kChapterNode);
    node->SetTag(reinterpret_cast<UINT_PTR>(&chapter));
    if (chapter.downLoadUrl.empty()) {
      node->SetEnabled(false);
    } else if (!first) {
      first = node;
    }
    return node;
  };

  // Three levels at most: a second-level chapter with children holds
  // leaves only.
  for (const CatalogueNode& top : m_catalogue) {
    if (top.children.empty()) {
      m_pTree->Add(makeLeaf(top));
      continue;
    }
    BookChapterTreeNode* folder = makeFolder(top);
    for (const CatalogueNode& child : top.children) {
      if (child.children.empty()) {
        folder->AddChildNode(makeLeaf(child));
        continue;
      }
      BookChapterTreeNode* inner = makeFolder(child);
      for (const CatalogueNode& leaf : child.children) inner->AddChildNode(makeLeaf(leaf));
      folder->AddChildNode(inner);
    }
    m_pTree->Add(folder);
  }

  if (!first) return;
  // Laid out first: the chapter half has just been shown, and a selection
  // made against the tree's old, smaller body would scroll the rows above
  // the leaf out of view.
  if (m_pManager) m_pManager->UpdateLayout();
  m_pTree->SelectItem(m_pTree->GetItemIndex(first));
  m_pCurrentNode = first;
  // Its resources load without a click.
  if (m_pManager) m_pManager->SendNotify(first, UI_NOTIFY_ITEMCLICK);
}

// ---- loading a chapter's resources -------------------------------------------------------

void ThirdSelectBook::OnChapterClicked(CControlUI* node) {
  const auto* chapter = reinterpret_cast<const CatalogueNode*>(node->GetTag());
  auto* treeNode = static_cast<CTreeNodeUI*>(node->GetInterface("TreeNode"));
  if (!chapter || !treeNode || treeNode->GetTreeView() != m_pTree) return;
  if (m_pCurrentNode && m_pCurrentNode != treeNode && m_pCurrentNode->IsSelected()) m_pCurrentNode->Select(false);
  node->SetBkColor(BookChapterTreeNode::kPressedBkColor);
  m_pCurrentNode = treeNode;
  StartWaiting();
  HomeworkSelection::Get().chapter = *chapter;
  // While a load is on its way, its answer notices the new chapter.
  if (m_bIdle) PostResourceLoad();
}

void ThirdSelectBook::StartWaiting() { m_pLoading->Start(m_pResourceArea->GetPos()); }

void ThirdSelectBook::PostResourceLoad() {
  const HomeworkSelection& selection = HomeworkSelection::Get();
  CReqPack pack(kReqChapterResources, 0, 0, selection.book.packageId);
  pack.strText2 = selection.chapter.id;
  pack.strText3 = selection.chapter.name;
  m_pChapterLabel->SetText(selection.chapter.name);
  m_pChapterLabel->SetToolTip(selection.chapter.name);
  if (m_queue.StartWorkThread() && m_queue.PostReqPack(pack)) {
    m_bIdle = false;
    return;
  }
  // No worker could be made: nothing will answer, so nothing is waited for.
  m_pLoading->Stop();
}

void ThirdSelectBook::OnPackFinish(CReqPack* pack) {
  if (!pack || pack->nType != kReqChapterResources) return;
  LoadedResources loaded{pack->strText1, pack->strText2, {}};
  // A failed call leaves the list empty: the chapter shows "no data".
  std::vector<BookResourceRecord> resources;
  if (GetUserObj().GetBookResources(resources, loaded.packageId, loaded.chapterId))
    loaded.resources = std::move(resources);
  {
    std::lock_guard lock(m_handoverLock);
    m_handover = std::move(loaded);
  }
  win::PostMessage(m_hMainWnd, kMsgResourcesLoaded, 0, 0);
}

void ThirdSelectBook::OnResourcesLoaded() {
  std::optional<LoadedResources> loaded;
  {
    std::lock_guard lock(m_handoverLock);
    loaded.swap(m_handover);
  }
  if (!loaded) return;
  m_pLoading->Stop();
  m_bIdle = true;
  const HomeworkSelection& selection = HomeworkSelection::Get();
  if (loaded->packageId != selection.book.packageId || loaded->chapterId != selection.chapter.id) {
    // The teacher went on to another chapter meanwhile: this answer is
    // never shown, the chapter chosen now loads instead.
    if (!selection.chapter.id.empty()) {
      StartWaiting();
      PostResourceLoad();
    }
    return;
  }
  m_chapterResources = std::move(loaded->resources);
  ShowChapterResources();
}

// ---- the resource rows ---------------------------------------------------------------

ZListCell* ThirdSelectBook::MakeResourceRow(BookResourceRecord& resource) {
  auto* row = new ZListCell;
  row->SetFixedHeight(kRowHeight);
  row->SetNormalColor(0xFFFFFFFF);
  row->SetHotColor(0);
  row->SetSelectedColor(kTickedRowColor);
  auto* line = new ZHorizontalBox;
  row->Add(line);

  auto* option = new ZStateOptionUI;
  option->SetName(kTickOption);
  option->SetFixedHeight(kRowHeight);
  option->SetTag(reinterpret_cast<UINT_PTR>(&resource));
  option->SetNormalImage("file='" + m_sSkin + "homework/ck_nor.png' dest='13,11,31,29'");
  option->SetSelectedImage("file='" + m_sSkin + "homework/ck_sel.png' dest='13,11,31,29'");
  option->SetHotBkColor(0xFFF4F4F4);
  option->SetTextStyle(DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  option->SetText(resource.resourceName);
  option->SetToolTip(resource.resourceName);
  option->SetSelectedTextColor(kGreen);
  option->SetTextColor(0xFF333333);
  option->SetFont(3);
  // Centred on the tick box's middle (its picture is 13..31 by 11..29).
  option->SetTextPadding({38, 0, 0, 0});
  line->Add(option);

  // The settings and select button come with the first tick: most rows
  // of a long chapter are never ticked, and a chapter shows faster
  // without them.
  return row;
}

void ThirdSelectBook::AddRowSettings(COptionUI* option) {
  auto* line = static_cast<CContainerUI*>(option->GetParent()->GetInterface("Container"));
  if (!line || line->GetCount() > 1) return;
  const auto& resource = *reinterpret_cast<const BookResourceRecord*>(option->GetTag());
  const resource_kind::Kind& kind = resource_kind::KindOf(resource.resourceType);
  auto* box = new ZHorizontalBox;
  box->SetPadding({0, 0, 10, 0});
  if (resource.moduleId == resource_kind::kFollowReadModule) {
    // Its reading settings come second and fourth, the button last.
    box->SetFixedWidth(240);
    AddFixedWidthSpace(box, 10);
    box->Add(wizard_controls::NewReadingCombo(kReadingTypeCombo, 92, {0, 7, 0, 8}, kind.readingTypes, m_sSkin));
    AddFixedWidthSpace(box, 10);
    box->Add(wizard_controls::NewReadingCombo(kReadTimesCombo, 62, {0, 7, 0, 8}, wizard_controls::kReadTimesTexts,
                                              m_sSkin));
    AddFlexibleSpace(box);
  } else {
    box->SetFixedWidth(60);
  }
  box->Add(wizard_controls::NewSelectButton(kSelectButton, resource, option));
  line->Add(box);
}

ZListCell* ThirdSelectBook::RowOf(CControlUI* option) {
  CControlUI* line = option ? option->GetParent() : nullptr;
  return line ? static_cast<ZListCell*>(line->GetParent()->GetInterface("ZListCell")) : nullptr;
}

void ThirdSelectBook::ShowChapterResources() {
  HomeworkSelection& selection = HomeworkSelection::Get();
  m_pResourceArea->RemoveAll();
  m_ticked.clear();
  selection.resources.clear();
  // The rows the last select button stood on are gone.
  m_lastSelect.reset();

  struct ModuleBox {
    CContainerUI* box = nullptr;
    int rows = 0;
  };
  struct Section {
    CContainerUI* box = nullptr;
    std::vector<std::pair<std::int32_t, ModuleBox>> modules;  // in order of first row
  };
  std::vector<Section> sections;
  std::map<std::string, std::size_t> sectionByName;
  int rows = 0;

  for (BookResourceRecord& resource : m_chapterResources) {
    if (!resource_kind::IsShownModule(resource.moduleId)) continue;
    auto [found, isNew] = sectionByName.try_emplace(resource.moduleName, sections.size());
    if (isNew) {
      Section section;
      section.box = new ZVerticalBox;
      section.box->SetName("ResourceSection_" + resource.moduleName);
      section.box->SetPadding({30, 0, 0, 0});
      auto* header = new ZHorizontalBox;
      header->SetFixedHeight(kSectionHeaderHeight);
      for (CLabelUI* label : {NewLabel(resource.moduleName, 4, DT_VCENTER | DT_SINGLELINE, kGreen),
                              NewLabel("1", 3, DT_VCENTER | DT_SINGLELINE, 0xFFFFFFFF)}) {
        label->SetFixedHeight(kSectionHeaderHeight);
        header->Add(label);
      }
      section.box->Add(header);
      m_pResourceArea->Add(section.box);
      sections.push_back(std::move(section));
    }
    Section& section = sections[found->second];
    auto module = std::find_if(section.modules.begin(), section.modules.end(),
                               [&](const auto& entry) { return entry.first == resource.moduleId; });
    if (module == section.modules.end()) {
      ModuleBox made;
      made.box = new ZVerticalBox;
      made.box->SetName("ResourceSectionChild_" + std::to_string(resource.moduleId));
      made.box->SetBorderSize(1);
      made.box->SetBorderColor(0xFFDBD4CE);
      made.box->SetInset({1, 1, 1, 1});
      section.box->Add(made.box);
      section.modules.emplace_back(resource.moduleId, made);
      module = std::prev(section.modules.end());
    }
    module->second.box->Add(MakeResourceRow(resource));
    ++module->second.rows;
    ++rows;
  }

  // Each box counts its own rows, whatever order the answer gave them in.
  for (Section& section : sections) {
    int boxes = 0;
    for (auto& [moduleId, module] : section.modules) {
      module.box->SetFixedHeight(ModuleBoxHeight(module.rows));
      boxes += ModuleBoxHeight(module.rows);
    }
    section.box->SetFixedHeight(SectionHeight(boxes));
  }
  if (rows == 0) ShowNoData();
}

void ThirdSelectBook::ShowNoData() {
  m_pResourceArea->Add(new CBlankPageDisplay("file='" + m_sSkin + kNoDataImage + "' corner='2,2,2,2'"));
}

void ThirdSelectBook::OnResourceToggled(COptionUI* option) {
  auto* resource = reinterpret_cast<BookResourceRecord*>(option->GetTag());
  // Only the rows of the chapter shown point into its list.
  if (!resource || resource < m_chapterResources.data() ||
      resource >= m_chapterResources.data() + m_chapterResources.size() || !IsInside(option, m_pResourceArea)) {
    return;
  }
  std::vector<BookResourceRecord>& chosen = HomeworkSelection::Get().resources;
  const bool ticked = option->IsSelected();
  if (ticked) {
    if (std::find(m_ticked.begin(), m_ticked.end(), option) == m_ticked.end()) {
      m_ticked.push_back(option);
      chosen.push_back(*resource);
    }
  } else {
    auto same = std::find_if(chosen.begin(), chosen.end(),
                             [&](const BookResourceRecord& entry) { return entry.SameResource(*resource); });
    if (same != chosen.end()) chosen.erase(same);
    std::erase(m_ticked, option);
  }
  if (ZListCell* row = RowOf(option)) row->SetSelected(ticked);
  if (ticked) AddRowSettings(option);
  if (CContainerUI* line = static_cast<CContainerUI*>(option->GetParent()->GetInterface("Container"))) {
    if (CControlUI* box = line->GetItemAt(1)) box->SetVisible(ticked);
  }
}

void ThirdSelectBook::ApplyReadingSettings() {
  for (BookResourceRecord& entry : HomeworkSelection::Get().resources) {
    for (COptionUI* option : m_ticked) {
      const auto* resource = reinterpret_cast<const BookResourceRecord*>(option->GetTag());
      if (!resource || !entry.SameResource(*resource)) continue;
      wizard_controls::ApplyReadingCombos(entry, SettingCombo(option, kReadingTypeCombo),
                                          SettingCombo(option, kReadTimesCombo));
    }
  }
}
