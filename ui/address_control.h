// AddressControl: three chained combos for a school's area: province, city
// and district (address_db.h holds the region lists). Choosing a province
// fills its cities, choosing a city its districts; the owner hears
// "addtressctrlselectchange" once the choice is complete (at the city for
// the provinces without a district level, at the district for the others)
// and reads the area's code with GetAreaCode.
#pragma once

#include <string>

#include "platform/toolkit/container.h"
#include "platform/toolkit/ui_event.h"
#include "ui/address_db.h"
#include "ui/z_combo_ui.h"

// Sent through the paint manager with the control as sender (spelled so).
inline constexpr const char* kAddressSelectChange = "addtressctrlselectchange";

class AddressControl : public CContainerUI, public INotifyUI {
 public:
  static constexpr const char* kProvinceComboName = "省组合框";
  static constexpr const char* kCityComboName = "市组合框";
  static constexpr const char* kDistrictComboName = "县组合框";

  AddressControl();
  ~AddressControl() override;

  // Loads the process-wide region lists from "config/address.db" in the
  // program folder; brelo calls it once at start-up. Idempotent.
  static bool OpenAddressDb();

  // Each combo's fixed width (80 unless the owner sets another before the
  // control joins its window).
  void SetComboWidth(int width) { m_nComboWidth = width; }
  int GetComboWidth() const { return m_nComboWidth; }
  // The lists to pick from, instead of the process-wide ones; before the
  // control joins its window.
  void UseRegions(const sRegionLists& regions) { m_pRegions = &regions; }

  // The code of the chosen district while the district combo shows, else
  // of the chosen city; 0 without a choice or with a placeholder chosen.
  int GetAreaCode() const;

  ZComboUI* GetProvinceCombo() const { return m_pProvince; }
  ZComboUI* GetCityCombo() const { return m_pCity; }
  ZComboUI* GetDistrictCombo() const { return m_pDistrict; }

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

 private:
  ZComboUI* MakeCombo(const std::string& name);
  void AddItem(ZComboUI* combo, const std::string& name, int tag, bool fixedHeight);
  void FillCities(int provinceCode);
  void FillDistricts(int cityCode);
  void OnProvinceSelected(const std::string& name);
  void OnCitySelected(const std::string& name);

  ZComboUI* m_pProvince = nullptr;
  ZComboUI* m_pCity = nullptr;
  ZComboUI* m_pDistrict = nullptr;
  int m_nComboWidth = 80;
  std::string m_sResourcePath;
  const sRegionLists* m_pRegions;
  CPaintManagerUI* m_pNotifyManager = nullptr;  // where Notify is registered
};
