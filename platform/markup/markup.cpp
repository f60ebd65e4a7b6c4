// CMarkup on pugixml: the tree lives in a pugi document, the position is
// three node handles (the level, the main element, the child element).
#include "platform/markup/markup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace {

// Our documents are a few kilobytes; a huge file is damage, not a document.
constexpr off_t kMaxDocumentBytes = 64 * 1024 * 1024;

// Ours are three levels deep at most; the limit keeps the indented output of
// a hostile document from growing with the square of its depth.
constexpr int kMaxDepth = 256;

// Fragment mode lets pugixml accept text at the top, several top-level nodes, or no element at
// all. CheckStructure then refuses text at the top and requires an element. Comments are parsed
// into the tree, so GetDoc writes them back.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration |
                                 pugi::parse_comments | pugi::parse_fragment;

// This reads errno at the call, so it must run straight after the failing system call, before
// anything else can change errno.
std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Bytes from 0x80 up pass unchecked, so UTF-8 names are accepted without decoding. Digits, '-' and
// '.' may follow but cannot start a name.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Names are written unescaped, so a bad one would make the file unreadable.
bool IsXmlName(const std::string& name) {
  // An empty name fails here, so AddElem and the attribute setters refuse "" rather than write an
  // unnamed tag.
  if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0]))) return false;
  for (unsigned char c : name) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

// The scan starts at from itself, not its next sibling, and skips text, comments and declarations.
// An empty name matches any element. It returns a null handle when nothing matches, and callers
// test that as false.
pugi::xml_node NextElement(pugi::xml_node from, const std::string& name) {
  for (pugi::xml_node n = from; n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element && (name.empty() || name == n.name())) return n;
  }
  return {};
}

pugi::xml_node PreviousElement(pugi::xml_node of) {
  for (pugi::xml_node n = of.previous_sibling(); n; n = n.previous_sibling()) {
    if (n.type() == pugi::node_element) return n;
  }
  return {};
}

// The result is "" for an element with any child element, even if it also holds text. Otherwise
// the text and CDATA pieces are joined in order, leaving comments out. A null element has no
// children, so it also gives "".
std::string ElementText(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node n : element.children()) {
    if (n.type() == pugi::node_element) return {};
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
  }
  return text;
}

std::string LineAndColumn(const std::string& text, std::ptrdiff_t offset) {
  int line = 1;
  int column = 1;
  for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The name of an attribute that appears twice on the element, else empty.
std::string RepeatedAttribute(pugi::xml_node element) {
  // Sorting puts equal names side by side, so adjacent_find spots a repeat. Attributes a, b, a
  // sort to a, a, b and give "a".
  std::vector<std::string_view> names;
  for (pugi::xml_attribute a : element.attributes()) names.emplace_back(a.name());
  std::sort(names.begin(), names.end());
  auto twice = std::adjacent_find(names.begin(), names.end());
  return twice == names.end() ? std::string() : std::string(*twice);
}

// pugixml accepts a few things that are not XML; we refuse them so a damaged
// file is noticed instead of half-read.
std::string CheckStructure(const pugi::xml_document& doc) {
  bool hasElement = false;
  for (pugi::xml_node n : doc.children()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      return "text outside of any element";
    }
    if (n.type() == pugi::node_element) hasElement = true;
  }
  if (!hasElement) return "no element in the document";
  // Iterative walk, so a hostile file cannot exhaust the stack here.
  int depth = 1;
  // The walk is pre-order: it descends to a first child if there is one, else climbs until a node
  // has a next sibling. Every node is checked for repeated attributes; non-elements have none and
  // pass.
  for (pugi::xml_node n = doc.first_child(); n;) {
    if (std::string twice = RepeatedAttribute(n); !twice.empty()) {
      return "attribute \"" + twice + "\" twice in <" + n.name() + ">";
    }
    if (n.first_child()) {
      // Top-level nodes count as depth 1, so a node nested 256 levels below a top-level one ends
      // the parse.
      if (++depth > kMaxDepth) return "elements nested too deeply";
      n = n.first_child();
      continue;
    }
    // Climbing lowers depth one per level. After the last top-level node the walk climbs to the
    // document and then to its null parent, which ends the outer loop.
    while (n && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n) n = n.next_sibling();
  }
  return {};
}

// The size from fstat stops a large file before reading. The read loop checks again because the
// file can grow meanwhile. bytes is cleared even when a check failed, and error holds the first
// problem met.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  // O_NONBLOCK: a FIFO planted under the name must not hang the reader.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = SystemError("cannot open", path);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = SystemError("cannot inspect", path);
  } else if (!S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
    ok = false;
  } else if (st.st_size > kMaxDocumentBytes) {
    error = path + " is too large for an XML document";
    ok = false;
  }
  bytes.clear();
  char buffer[16384];
  while (ok) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = SystemError("cannot read", path);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (bytes.size() + n > static_cast<size_t>(kMaxDocumentBytes)) {
      error = path + " is too large for an XML document";
      ok = false;
    } else {
      bytes.append(buffer, n);
    }
  }
  ::close(fd);
  return ok;
}

// Partial writes continue from done, and EINTR retries. A write of zero bytes counts as failure so
// the loop cannot spin forever.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Temporary file in the target's folder, then rename: readers see the old
// file or the new one, never a torn one; a link at the target is replaced,
// not followed.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  // For "data/cfg.xml" the folder is "data" and the base "cfg.xml". A bare "cfg.xml" uses folder
  // ".". A path ending in '/' has no base and is refused.
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) {
    error = "no file name in " + path;
    return false;
  }
  // For "/cfg.xml" the folder is empty, so the temporary becomes "/.cfg.xml.XXXXXX" in the root.
  // The leading dot hides it, and mkostemp fills in the six X's.
  std::string temp = (folder.empty() ? std::string() : folder) + "/." + base + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = SystemError("cannot create a temporary file for", path);
    return false;
  }
  // fsync runs before the rename so the new name points at contents that have reached storage.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) error = SystemError("cannot write", temp);
  // close can report a delayed write error. The ok guard keeps the first message when an earlier
  // step already failed.
  if (::close(fd) != 0 && ok) {
    error = SystemError("cannot write", temp);
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = SystemError("cannot replace", path);
    ok = false;
  }
  // After a failure at any step, the rename included, the temporary is removed so hidden leftovers
  // do not pile up.
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

// The three handles keep a rule: main, when set, is a child of level, and child, when set, is a
// child of main. Every move below keeps it.
struct CMarkup::Impl {
  pugi::xml_document doc;
  pugi::xml_node level;  // parent of the main position
  pugi::xml_node main;   // null: before the first element of the level
  pugi::xml_node child;  // null: before the first child of main
  std::string error;

  // doc is declared before level, so it is constructed first and level can start at the document
  // node.
  Impl() : level(doc) {}

  void ResetPos() {
    level = doc;
    main = {};
    child = {};
  }

  // Fail returns false so callers can write return Fail(...). error keeps the last message until a
  // public method clears it.
  bool Fail(std::string why) {
    error = std::move(why);
    return false;
  }

  // Positions are reset first so no handle points into the old tree that doc.reset() frees. On
  // refusal the tree is emptied again, so a rejected text never leaves a half-read document.
  bool Parse(const std::string& text) {
    doc.reset();
    ResetPos();
    pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_auto);
    std::string problem;
    if (!result) {
      problem = std::string(result.description()) + " at " + LineAndColumn(text, result.offset);
    } else {
      problem = CheckStructure(doc);
    }
    if (problem.empty()) return true;
    doc.reset();
    return Fail("not well-formed XML: " + problem);
  }

  // position is the sibling to insert after. When it is null, the new element goes at the end of
  // parent, not the start. On success position moves to the new element, so repeated calls add
  // elements in order.
  bool AddElement(pugi::xml_node parent, pugi::xml_node& position, const std::string& name,
                  const std::string& data) {
    if (!IsXmlName(name)) return Fail("invalid element name \"" + name + "\"");
    if (data.find('\0') != std::string::npos) return Fail("element text holds a zero byte");
    pugi::xml_node added = position ? parent.insert_child_after(pugi::node_element, position)
                                    : parent.append_child(pugi::node_element);
    if (!added) return Fail("cannot add an element here");
    added.set_name(name.c_str());
    if (!data.empty()) added.append_child(pugi::node_pcdata).set_value(data.c_str(), data.size());
    position = added;
    return true;
  }

  // An existing attribute is overwritten where it stands; a new one is appended last. So AddAttrib
  // and SetAttrib behave alike.
  bool SetAttribute(pugi::xml_node element, const std::string& name, const std::string& value) {
    if (!element) return Fail("no element at the position");
    if (!IsXmlName(name)) return Fail("invalid attribute name \"" + name + "\"");
    if (value.find('\0') != std::string::npos) return Fail("attribute value holds a zero byte");
    pugi::xml_attribute attribute = element.attribute(name.c_str());
    if (!attribute) attribute = element.append_attribute(name.c_str());
    // A failing set_value is reported as out of memory; either way the result is false.
    return attribute.set_value(value.c_str(), value.size()) || Fail("out of memory");
  }

  // Elements with child elements are refused so mixed content is not flattened. Otherwise every
  // child node, comments included, is removed before the new text goes in.
  bool SetText(pugi::xml_node element, const std::string& data) {
    if (!element) return Fail("no element at the position");
    if (data.find('\0') != std::string::npos) return Fail("element text holds a zero byte");
    for (pugi::xml_node n : element.children()) {
      if (n.type() == pugi::node_element) return Fail("element has child elements");
    }
    while (element.first_child()) element.remove_child(element.first_child());
    if (!data.empty()) element.append_child(pugi::node_pcdata).set_value(data.c_str(), data.size());
    return true;
  }
};

CMarkup::CMarkup() : impl_(std::make_unique<Impl>()) {}
CMarkup::~CMarkup() = default;
CMarkup::CMarkup(CMarkup&& other) noexcept = default;
CMarkup& CMarkup::operator=(CMarkup&& other) noexcept = default;

// Empty text is handled apart because Parse would refuse it ("no element"). It gives an empty
// document and true.
bool CMarkup::SetDoc(const std::string& text) {
  impl_->error.clear();
  if (text.empty()) {
    impl_->doc.reset();
    impl_->ResetPos();
    return true;
  }
  return impl_->Parse(text);
}

std::string CMarkup::GetDoc() const {
  std::ostringstream out;
  impl_->doc.save(out, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// Read errors already name the path, so only parse errors get the "path: " prefix. On a read
// failure the document and position are cleared here; a parse failure clears them inside Parse.
bool CMarkup::Load(const std::string& path) {
  impl_->error.clear();
  std::string bytes;
  if (!ReadWholeFile(path, bytes, impl_->error)) {
    impl_->doc.reset();
    impl_->ResetPos();
    return false;
  }
  if (impl_->Parse(bytes)) return true;
  impl_->error = path + ": " + impl_->error;
  return false;
}

// The file gets GetDoc's tab-indented text, and the position is left unchanged.
bool CMarkup::Save(const std::string& path) {
  impl_->error.clear();
  return ReplaceFileAtomically(path, GetDoc(), impl_->error);
}

// This is true when the document has at least one top-level element, so an empty document from
// SetDoc("") gives false.
bool CMarkup::IsWellFormed() const { return NextElement(impl_->doc.first_child(), "") != nullptr; }

const std::string& CMarkup::GetError() const { return impl_->error; }

// The search starts after main, or at the level's start when main is null, so repeated calls walk
// through successive matches. A miss leaves the position as it was. child is cleared because it
// belonged to the previous main.
bool CMarkup::FindElem(const std::string& name) {
  Impl& m = *impl_;
  pugi::xml_node start = m.main ? m.main.next_sibling() : m.level.first_child();
  pugi::xml_node found = NextElement(start, name);
  if (!found) return false;
  m.main = found;
  m.child = {};
  return true;
}

bool CMarkup::FindChildElem(const std::string& name) {
  Impl& m = *impl_;
  // With no main position, FindElem() is called to take one first; if the level has none, the call
  // fails.
  if (!m.main && !FindElem()) return false;
  pugi::xml_node start = m.child ? m.child.next_sibling() : m.main.first_child();
  pugi::xml_node found = NextElement(start, name);
  if (!found) return false;
  m.child = found;
  return true;
}

// Example: with level the document, main <root> and child <item>, IntoElem gives level <root>,
// main <item> and no child. OutOfElem then restores all three.
bool CMarkup::IntoElem() {
  Impl& m = *impl_;
  if (!m.main) return false;
  m.level = m.main;
  m.main = m.child;
  m.child = {};
  return true;
}

bool CMarkup::OutOfElem() {
  Impl& m = *impl_;
  // When level is the document there is no enclosing element to leave.
  if (m.level == m.doc) return false;
  m.child = m.main;
  m.main = m.level;
  m.level = m.level.parent();
  return true;
}

void CMarkup::ResetPos() { impl_->ResetPos(); }

void CMarkup::ResetMainPos() {
  impl_->main = {};
  impl_->child = {};
}

void CMarkup::ResetChildPos() { impl_->child = {}; }

// A null handle gives "" for names, text and attributes, so these getters return "" when there is
// no position.
std::string CMarkup::GetTagName() const { return impl_->main.name(); }
std::string CMarkup::GetChildTagName() const { return impl_->child.name(); }
std::string CMarkup::GetData() const { return ElementText(impl_->main); }
std::string CMarkup::GetChildData() const { return ElementText(impl_->child); }

std::string CMarkup::GetAttrib(const std::string& name) const {
  return impl_->main.attribute(name.c_str()).value();
}

std::string CMarkup::GetChildAttrib(const std::string& name) const {
  return impl_->child.attribute(name.c_str()).value();
}

bool CMarkup::AddElem(const std::string& name, const std::string& data) {
  Impl& m = *impl_;
  if (!m.AddElement(m.level, m.main, name, data)) return false;
  // The new main element has no children yet, so no child position can stay.
  m.child = {};
  return true;
}

bool CMarkup::AddChildElem(const std::string& name, const std::string& data) {
  Impl& m = *impl_;
  if (!m.main) return m.Fail("no element at the position");
  return m.AddElement(m.main, m.child, name, data);
}

bool CMarkup::AddAttrib(const std::string& name, const std::string& value) {
  return impl_->SetAttribute(impl_->main, name, value);
}

bool CMarkup::SetAttrib(const std::string& name, const std::string& value) {
  return impl_->SetAttribute(impl_->main, name, value);
}

bool CMarkup::AddChildAttrib(const std::string& name, const std::string& value) {
  return impl_->SetAttribute(impl_->child, name, value);
}

bool CMarkup::SetChildAttrib(const std::string& name, const std::string& value) {
  return impl_->SetAttribute(impl_->child, name, value);
}

bool CMarkup::SetData(const std::string& data) { return impl_->SetText(impl_->main, data); }

bool CMarkup::SetChildData(const std::string& data) { return impl_->SetText(impl_->child, data); }

// main moves to the previous element, so a following FindElem resumes with the element after the
// removed one. With no element before it, main becomes null and FindElem starts from the level's
// first child.
bool CMarkup::RemoveElem() {
  Impl& m = *impl_;
  if (!m.main) return false;
  pugi::xml_node previous = PreviousElement(m.main);
  m.level.remove_child(m.main);
  m.main = previous;
  m.child = {};
  return true;
}

bool CMarkup::RemoveChildElem() {
  Impl& m = *impl_;
  // Like RemoveElem one level down: child steps back to the previous element so FindChildElem
  // continues after the removed one.
  if (!m.child) return false;
  pugi::xml_node previous = PreviousElement(m.child);
  m.main.remove_child(m.child);
  m.child = previous;
  return true;
}
