/*
 * Three combos choose a province, a city and, where the province has them, a district, filled from
 * the region lists m_pRegions points to. DoInit builds the combos once and registers the control
 * as its manager's notifier. Notify takes item selections from combos tagged with this control and
 * passes them to OnProvinceSelected or OnCitySelected, which refill the next combo. Each row's tag
 * holds its area code, which GetAreaCode reads. kAddressSelectChange is sent when a district, or a
 * city without districts, is chosen.
 */
#include "ui/address_control.h"

#include "platform/toolkit/list.h"
#include "platform/toolkit/paint_manager.h"
#include "shell/helpers_text.h"
#include "ui/z_layout_helpers.h"

namespace {

constexpr const char* kProvincePlaceholder = "学校所在城市";
constexpr const char* kCityPlaceholder = "所在区";
constexpr const char* kDistrictPlaceholder = "所在地";
// Every row's text gets this indent, and Notify strips leading blanks again before comparing the
// text with placeholders and names.
constexpr const char* kItemIndent = "  ";
constexpr int kItemHeight = 30;
constexpr int kComboGap = 10;
constexpr int kItemFont = 1;

// Provinces without a district level in the picker: the four
// municipalities, whose districts are their "cities", and 71, 81, 82.
bool HidesDistricts(int provinceCode) {
  switch (provinceCode) {
    case 11: case 12: case 31: case 50: case 71: case 81: case 82: return true;
    default: return false;
  }
}

std::string WithoutLeadingBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

AddressControl::AddressControl() : m_pRegions(&GetAddressRegions()) {}

// Removes itself from the manager it registered with, which may no longer be m_pManager.
AddressControl::~AddressControl() {
  if (m_pNotifyManager) m_pNotifyManager->RemoveNotifier(this);
}

// Calls the global function of the same name; the :: keeps this method from calling itself.
bool AddressControl::OpenAddressDb() { return ::OpenAddressDb(); }

ZComboUI* AddressControl::MakeCombo(const std::string& name) {
  auto* combo = new ZComboUI;
  combo->SetName(name);
  // The tag marks the combo as belonging to this control, which is how Notify tells these combos
  // from those of other controls.
  combo->SetTag(reinterpret_cast<UINT_PTR>(this));
  combo->SetFixedWidth(m_nComboWidth);
  combo->SetItemFont(kItemFont);
  combo->SetHotItemBkColor(0xfff9f9f9);
  combo->SetSelectedItemBkColor(0xfff3f3f3);
  const std::string image = "file='" + m_sResourcePath + "ClassMgr/comimage.png' ";
  combo->SetNormalImage(image + "source='0,0,200,35'");
  combo->SetHotImage(image + "source='0,35,200,70'");
  combo->SetPushedImage(image + "source='0,35,200,70'");
  return combo;
}

// A row's tag holds its area code: 0 for placeholders and provinces, whose code is looked up by
// name instead.
void AddressControl::AddItem(ZComboUI* combo, const std::string& name, int tag, bool fixedHeight) {
  auto* item = new CListLabelElementUI;
  item->SetText(kItemIndent + name);
  item->SetTag(static_cast<UINT_PTR>(tag));
  if (fixedHeight) item->SetFixedHeight(kItemHeight);
  combo->Add(item);
}

void AddressControl::DoInit() {
  m_sResourcePath = CPaintManagerUI::GetResourcePath();
  // DoInit may run again, as when the control joins another manager; registration follows the
  // current manager and drops the old one.
  if (m_pManager && m_pNotifyManager != m_pManager) {
    if (m_pNotifyManager) m_pNotifyManager->RemoveNotifier(this);
    m_pManager->AddNotifier(this);
    m_pNotifyManager = m_pManager;
  }
  if (m_pProvince) return;  // the children exist from an earlier join

  m_pProvince = MakeCombo(kProvinceComboName);
  m_pCity = MakeCombo(kCityComboName);
  m_pDistrict = MakeCombo(kDistrictComboName);

  // Filled before they join the window, so filling notifies nobody.
  AddItem(m_pProvince, kProvincePlaceholder, 0, false);
  for (const sRegionRecord& province : m_pRegions->provinces) AddItem(m_pProvince, province.name, 0, false);
  m_pProvince->SelectItem(0);

  AddItem(m_pCity, kCityPlaceholder, 0, true);
  m_pCity->SelectItem(0);
  // The city combo stays disabled, and the district combo hidden, until a province is chosen.
  m_pCity->SetEnabled(false);

  AddItem(m_pDistrict, kDistrictPlaceholder, 0, true);
  m_pDistrict->SelectItem(0);
  m_pDistrict->SetVisible(false);

  auto* row = new ZHorizontalBox;
  row->Add(m_pProvince);
  AddFixedWidthSpace(row, kComboGap);
  row->Add(m_pCity);
  AddFixedWidthSpace(row, kComboGap);
  row->Add(m_pDistrict);
  Add(row);
}

int AddressControl::GetAreaCode() const {
  // Reads the district combo when it is visible, otherwise the city combo; a placeholder row gives
  // 0, and so does a missing combo.
  ZComboUI* combo = m_pDistrict && m_pDistrict->IsVisible() ? m_pDistrict : m_pCity;
  if (!combo) return 0;
  CControlUI* item = combo->GetItemAt(combo->GetCurSel());
  return item ? static_cast<int>(item->GetTag()) : 0;
}

void AddressControl::FillCities(int provinceCode) {
  m_pCity->RemoveAll();
  AddItem(m_pCity, kCityPlaceholder, 0, true);
  for (const sRegionRecord& city : m_pRegions->cities)
    if (city.parent == provinceCode) AddItem(m_pCity, city.name, DecimalPrefix(city.code), true);
  m_pCity->SelectItem(0);
}

void AddressControl::FillDistricts(int cityCode) {
  m_pDistrict->RemoveAll();
  AddItem(m_pDistrict, kDistrictPlaceholder, 0, true);
  for (const sRegionRecord& district : m_pRegions->districts)
    if (district.parent == cityCode) AddItem(m_pDistrict, district.name, DecimalPrefix(district.code), true);
  m_pDistrict->SelectItem(0);
}

void AddressControl::OnProvinceSelected(const std::string& name) {
  if (name == kProvincePlaceholder) {
    m_pCity->SetEnabled(false);
    m_pCity->SelectItem(0);
    m_pDistrict->SetEnabled(false);
    m_pDistrict->SelectItem(0);
    return;
  }
  m_pCity->SetEnabled(true);
  m_pDistrict->SetEnabled(true);
  // A name not in the list leaves code at 0, so districts are shown and only cities whose parent
  // is 0 are listed.
  int code = 0;
  for (const sRegionRecord& province : m_pRegions->provinces) {
    if (province.name == name) {
      code = DecimalPrefix(province.code);
      break;
    }
  }
  // Set before the cities are refilled, so GetAreaCode and OnCitySelected already see whether
  // there is a district level.
  m_pDistrict->SetVisible(!HidesDistricts(code));
  FillCities(code);
}

void AddressControl::OnCitySelected(const std::string& name) {
  if (name == kCityPlaceholder) {
    m_pDistrict->SetEnabled(false);
    m_pDistrict->SelectItem(0);
    return;
  }
  m_pDistrict->SetEnabled(true);
  // By the chosen row's code: one name ("省直辖县级行政区划") stands for a
  // different city in each of several provinces.
  CControlUI* item = m_pCity->GetItemAt(m_pCity->GetCurSel());
  FillDistricts(item ? static_cast<int>(item->GetTag()) : 0);
  // With districts hidden, the city completes the address, so the change is announced here;
  // otherwise it waits for a district.
  if (!m_pDistrict->IsVisible() && m_pManager) m_pManager->SendNotify(this, kAddressSelectChange, 0, 0);
}

void AddressControl::Notify(TNotifyUI& msg) {
  // Only item selections are handled, and only from combos tagged with this control.
  if (msg.sType != UI_NOTIFY_ITEMSELECT || !msg.pSender) return;
  if (msg.pSender->GetTag() != reinterpret_cast<UINT_PTR>(this)) return;
  const std::string text = WithoutLeadingBlanks(msg.pSender->GetText());
  if (msg.pSender == m_pProvince) {
    OnProvinceSelected(text);
  } else if (msg.pSender == m_pCity) {
    OnCitySelected(text);
  } else if (msg.pSender == m_pDistrict) {
    // Refilling selects the placeholder: that completes no choice.
    if (text != kDistrictPlaceholder && m_pManager) m_pManager->SendNotify(this, kAddressSelectChange, 0, 0);
  }
}
