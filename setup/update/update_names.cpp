/*
 * Checks and reshapes names taken from server documents before they become local paths or log
 * text. SplitRelativeName is the one gate for relative names: JoinBelow builds a path from its
 * parts, and IsPlainFileName handles single-segment names such as the last segment of a package
 * address. The folder helpers cut a local path at its last '/'.
 */
#include "setup/update/update_names.h"

namespace update {

namespace {
bool IsControlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes from 0x80 upward do not count as control characters here, so UTF-8 names pass unchanged.
  return byte < 0x20 || byte == 0x7f;
}
}  // namespace

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    if (IsControlCharacter(c)) return true;
  }
  return false;
}

std::string ShownText(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    if (!IsControlCharacter(c)) {
      shown += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    shown += '%';
    // High nibble first, then low nibble, each as one hex digit: a newline, 0x0A, is shown as
    // "%0A".
    shown += kHex[byte >> 4];
    shown += kHex[byte & 15];
  }
  return shown;
}

std::optional<std::vector<std::string>> SplitRelativeName(std::string_view name) {
  if (name.empty() || HasControlCharacter(name)) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = name.find_first_of("\\/", begin);
    const std::string_view part = name.substr(begin, end == std::string_view::npos ? end : end - begin);
    // An empty first part is a leading separator: an absolute name.
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  return parts;
}

std::optional<std::string> JoinBelow(const std::string& base, std::string_view name,
                                     std::string_view firstPart) {
  const auto parts = SplitRelativeName(name);
  if (!parts || base.empty()) return std::nullopt;
  if (!firstPart.empty() && parts->front() != firstPart) return std::nullopt;
  std::string path = base;
  // A base of "/opt/x" with the name "Brelo\config\a.db" and firstPart "Brelo" gives
  // "/opt/x/Brelo/config/a.db". A base of "/" keeps its single slash and gives
  // "/Brelo/config/a.db".
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  for (const std::string& part : *parts) {
    if (path.empty() || path.back() != '/') path += '/';
    path += part;
  }
  return path;
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string_view::npos &&
         !HasControlCharacter(name);
}

std::string LastSegment(std::string_view url) {
  const std::size_t cut = url.find_last_of("/\\");
  // An address that ends in a separator gives an empty name, which IsPlainFileName rejects.
  return std::string(cut == std::string_view::npos ? url : url.substr(cut + 1));
}

namespace {
std::string_view WithoutTrailingSlash(std::string_view folder) {
  if (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return folder;
}
}  // namespace

std::string FolderName(std::string_view folder) {
  folder = WithoutTrailingSlash(folder);
  const std::size_t cut = folder.rfind('/');
  return std::string(cut == std::string_view::npos ? folder : folder.substr(cut + 1));
}

std::string ParentFolder(std::string_view folder) {
  folder = WithoutTrailingSlash(folder);
  const std::size_t cut = folder.rfind('/');
  // ParentFolder("Brelo") is empty and ParentFolder("/Brelo") is "/". Likewise FolderName("/") is
  // empty, because the slash is the last character.
  if (cut == std::string_view::npos) return {};
  if (cut == 0) return "/";
  return std::string(folder.substr(0, cut));
}

}  // namespace update
