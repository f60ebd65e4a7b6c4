/*
 * Builds the text of an update marker, one XML element followed by a fixed END element, and writes
 * it to a folder in one step. MarkerText does the formatting and escaping, and WriteMarker adds
 * the path and refuses an empty folder.
 */
#include "setup/update/update_markers.h"

#include "platform/win/shell_folders.h"

namespace update {

namespace {
// Each of the five XML special characters becomes an entity, so a path holding '&' or '<' cannot
// break the element.
std::string EscapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

std::string MarkerText(std::string_view tag, std::string_view text) {
  std::string out;
  out += '<';
  out += tag;
  out += '>';
  out += EscapeXmlText(text);
  out += "</";
  out += tag;
  out += ">\r\n<END>END</END>\r\n";
  return out;
}

bool WriteMarker(const std::string& folder, const char* fileName, std::string_view tag, std::string_view text) {
  if (folder.empty()) return false;
  return win::WriteFileAtomically(folder + "/" + fileName, MarkerText(tag, text));
}

}  // namespace update
