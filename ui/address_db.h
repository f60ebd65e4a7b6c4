// The region lists of the address picker: provinces, cities and districts
// read from the table "ptregion" of the SQLite file "config/address.db" in
// the program folder (made at build time from ui/data/regions.csv).
//
// The table's columns, counted from 0: 0 code, 1 name, 3 the province of a
// city, 4 the city of a district, 8 the level (1 province, 2 city,
// 3 district). For provinces whose districts hang under the province
// itself (11, 12, 31, 50) those districts are the level-2 rows.
//
// The process-wide lists are loaded once, by OpenAddressDb at start-up
// before any window exists (on a thread of its own, which the program joins
// before its first window), and only read afterwards on the UI thread.
#pragma once

#include <string>
#include <vector>

struct sRegionRecord {
  std::string code;  // the numeric code as text
  std::string name;
  int level = 0;   // 1 province, 2 city, 3 district
  int parent = 0;  // the province of a city, the city of a district
};

struct sRegionLists {
  std::vector<sRegionRecord> provinces;
  std::vector<sRegionRecord> cities;
  std::vector<sRegionRecord> districts;
};

// Reads the rows of "ptregion" in table order into the lists (emptied
// first); rows of another level are skipped. False, with the lists empty,
// when the file is missing (it is not created) or no database, or the table
// is missing or has fewer than nine columns.
bool LoadRegionLists(const std::string& path, sRegionLists& lists);

// "<program folder>/config/address.db".
std::string AddressDbPath();

// Loads the process-wide lists from AddressDbPath(); once loaded, later
// calls answer true at once. A failed load leaves the lists empty and is
// tried again by the next call.
bool OpenAddressDb();
// The same from another file (tests and the benchmark).
bool OpenAddressDbAt(const std::string& path);

// The process-wide lists (empty until OpenAddressDb succeeded).
const sRegionLists& GetAddressRegions();
