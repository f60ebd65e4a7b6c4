/*
 * Builds a list view out of a header container and a ZListBody, both named from this object's
 * address so that GetBody can find the body again with a name search. The view hands itself to the
 * body as its data source. The demo answers below are what the body asks for when it lays out
 * rows. BuildLayout must run before DoInit, ReloadData or GetBody can reach a body; until then
 * they do nothing or return null.
 */
#include "ui/z_list_view.h"

#include <cstdint>

#include "platform/toolkit/label.h"
#include "platform/toolkit/layouts.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/scroll_bar.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"

namespace {

constexpr int kDefaultHeight = 30;
constexpr int kDefaultRows = 10;
constexpr DWORD kDefaultCellColor = 0xff889988;
constexpr DWORD kDefaultHeaderColor = 0xff555555;
constexpr DWORD kDefaultCellTextColor = 0xff1f2329;
constexpr DWORD kDefaultHeaderTextColor = 0xffffffff;  // readable on the dark header

// This object's address as a signed decimal number: unique per list.
std::string AddressText(const void* object) {
  // HeaderName and BodyName add this text to their prefixes, so two lists in one window never
  // match each other's controls in GetBody's search.
  return std::to_string(static_cast<long>(reinterpret_cast<std::intptr_t>(object)));
}

// A box of the colour with the text centred between two flexible spaces.
ZHorizontalBox* CentredTextBox(DWORD color, const std::string& text, DWORD textColor) {
  // The box is new and unowned until a caller adds it: CellForRow adds it to a cell, and
  // BuildLayout adds the header view to m_pHeader.
  auto* box = new ZHorizontalBox;
  box->SetBkColor(color);
  // A flexible space on each side of the label centres it horizontally.
  AddFlexibleSpace(box);
  auto* label = new CLabelUI;
  label->SetText(text);
  label->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  label->SetTextColor(textColor);
  // As high as the default row and header, so the text sits in the middle.
  label->SetFixedHeight(kDefaultHeight);
  box->Add(label);
  AddFlexibleSpace(box);
  return box;
}

}  // namespace

std::string ZListView::GetClass() const { return "ZListView"; }

void* ZListView::GetInterface(const std::string& name) {
  // The static_cast gives the IContainerUI base's own address, which can differ from this under
  // multiple inheritance.
  if (name == "IContainer") return static_cast<IContainerUI*>(this);
  if (name == "ZListView") return this;
  return CControlUI::GetInterface(name);
}

std::string ZListView::HeaderName() const { return kHeaderNamePrefix + AddressText(this); }

std::string ZListView::BodyName() const { return kBodyNamePrefix + AddressText(this); }

// Inserting at an index is always refused; BuildLayout attaches its layout with Add instead.
bool ZListView::AddAt(CControlUI*, int) { return false; }

void ZListView::BuildLayout() {
  // The flag is set before building, so a second call cannot add a second layout.
  if (m_bBuilt) return;
  m_bBuilt = true;
  auto* layout = new CVerticalLayoutUI;
  m_pHeader = new CContainerUI;
  layout->Add(m_pHeader);
  // The container and the view get the same fixed height so they line up. Without a header view
  // the container stays in the layout but is hidden.
  if (CControlUI* header = ViewForListHeader()) {
    int height = HeightForListHeader();
    m_pHeader->SetFixedHeight(height);
    header->SetFixedHeight(height);
    header->SetName(HeaderName());
    m_pHeader->Add(header);
  } else {
    m_pHeader->SetVisible(false);
  }
  auto* body = new ZListBody;
  layout->Add(body);
  // Only the vertical bar is enabled; SkinScrollBar styles it later.
  body->EnableScrollBar(true, false);
  body->SetDataSource(this);
  body->SetName(BodyName());
  Add(layout);
}

ZListBody* ZListView::GetBody() {
  const std::string name = BodyName();
  // The search runs over the whole subtree. The dynamic_cast yields null when no control has the
  // name or when the named control is not a ZListBody.
  CControlUI* found = FindControl([&name](CControlUI* c) { return c->GetName() == name; }, UIFIND_ALL);
  return dynamic_cast<ZListBody*>(found);
}

void ZListView::ReloadData() {
  if (ZListBody* body = GetBody()) body->ReloadData();
}

// This relies on BuildLayout having already made the body; otherwise SkinScrollBar finds nothing
// and returns.
void ZListView::DoInit() { SkinScrollBar(); }

void ZListView::SkinScrollBar() {
  ZListBody* body = GetBody();
  CScrollBarUI* bar = body ? body->GetVerticalScrollBar() : nullptr;
  if (!bar) return;
  bar->SetFixedWidth(kScrollBarWidth);
  // These images come from under the toolkit's resource path, not from ScrollBarImageFolder's
  // program-folder path.
  SkinVScrollBar(bar, CPaintManagerUI::GetResourcePath() + "App/ScrollBar/");
}

// ---- the demo data source ---------------------------------------------------

int ZListView::NumberOfSections() { return 1; }

int ZListView::HeightForSectionHeader(int) { return kDefaultHeight; }

ZListCell* ZListView::ViewForSectionHeader(int) { return nullptr; }

int ZListView::NumberOfRowsInSection(int) { return kDefaultRows; }

int ZListView::HeightForRow(int, int) { return kDefaultHeight; }

// The section is ignored and every call makes a new cell; row 3 gives "Cell3".
ZListCell* ZListView::CellForRow(int, int row) {
  auto* cell = new ZListCell;
  cell->Add(CentredTextBox(kDefaultCellColor, "Cell" + std::to_string(row), kDefaultCellTextColor));
  return cell;
}

int ZListView::HeightForListHeader() { return kDefaultHeight; }

CControlUI* ZListView::ViewForListHeader() { return CentredTextBox(kDefaultHeaderColor, "CellHeader", kDefaultHeaderTextColor); }
