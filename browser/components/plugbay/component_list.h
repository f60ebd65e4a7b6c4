// Reading a component list: a UTF-8 XML document (whatever its declaration
// says) with the root element "config" whose "component" children name the
// libraries to load. Other elements and attributes are ignored. On pugixml
// itself rather than CMarkup, which takes fragments (a second root would
// pass) and follows the declared encoding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ComponentListEntry {
  std::string file;       // as written in the list
  bool enabled = false;   // "enable" exactly "true"
  std::string arguments;  // empty when absent
};

enum class ComponentListStatus {
  kOk,
  kMalformed,  // not one well-formed document with one root element
  kWrongRoot,  // the root element is not "config"
};

ComponentListStatus ParseComponentList(std::string_view text, std::vector<ComponentListEntry>& entries);

// Whole file; false when it cannot be read (or is larger than any list).
bool ReadComponentListFile(const std::string& path, std::string& text);
