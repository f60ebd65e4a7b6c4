/*
 * Parses a component list from XML text with pugixml, and reads a list file whole into memory. The
 * reader refuses any file over a 16 MiB cap before copying it.
 */
#include "browser/components/plugbay/component_list.h"

#include <fstream>
#include <iterator>

#include <pugixml.hpp>

namespace {

// Lists are a few lines; anything this big is not one.
constexpr std::streamoff kMaxListBytes = 16 << 20;

}  // namespace

// The entries are cleared first and filled only after both root checks pass, so any status other
// than kOk leaves the vector empty.
ComponentListStatus ParseComponentList(std::string_view text, std::vector<ComponentListEntry>& entries) {
  entries.clear();
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return ComponentListStatus::kMalformed;
  pugi::xml_node root;
  // Comments, the declaration and processing instructions are skipped, so only element nodes count
  // toward the single root.
  for (pugi::xml_node node : doc.children()) {
    if (node.type() != pugi::node_element) continue;
    if (root) return ComponentListStatus::kMalformed;  // a second root element
    root = node;
  }
  if (!root) return ComponentListStatus::kMalformed;
  if (std::string_view(root.name()) != "config") return ComponentListStatus::kWrongRoot;
  for (pugi::xml_node node : root.children("component")) {
    ComponentListEntry entry;
    // Any other value, including "True" or a missing attribute, leaves the entry disabled.
    entry.enabled = std::string_view(node.attribute("enable").value()) == "true";
    entry.file = node.attribute("file").value();
    entry.arguments = node.attribute("arguments").value();
    entries.push_back(std::move(entry));
  }
  return ComponentListStatus::kOk;
}

bool ReadComponentListFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // tellg gives -1 when the stream cannot report a position. That case and a size over 16 << 20
  // bytes (16777216) are both refused before anything is read.
  if (size < 0 || size > kMaxListBytes) return false;
  in.seekg(0);
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}
