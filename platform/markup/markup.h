// CMarkup: the XML reader and writer behind the login history, the per-user
// settings files, update descriptions and component lists.
//
// A document is walked with a position: the main element at the current
// level and, inside it, the child element. FindElem/FindChildElem move
// forward from the position, IntoElem/OutOfElem change level, and the Add*,
// Set* and Remove* calls edit at the position. Texts are UTF-8; documents
// are written as UTF-8 without a byte-order mark, and Save replaces the file
// atomically. Failing calls return false and leave a reason in GetError().
#pragma once

#include <memory>
#include <string>

class CMarkup {
 public:
  CMarkup();
  ~CMarkup();
  // A moved-from CMarkup may only be assigned to or destroyed.
  CMarkup(CMarkup&&) noexcept;
  CMarkup& operator=(CMarkup&&) noexcept;
  CMarkup(const CMarkup&) = delete;
  CMarkup& operator=(const CMarkup&) = delete;

  // Replaces the document with the parsed text; an empty text starts an
  // empty document. Text that is not well-formed XML (or holds no element)
  // leaves an empty document and returns false.
  bool SetDoc(const std::string& text);
  std::string GetDoc() const;

  // Load fails on a missing, unreadable, oversized or malformed file and
  // leaves an empty document. Save writes a temporary file beside the target
  // and renames it into place; the folder must exist.
  bool Load(const std::string& path);
  bool Save(const std::string& path);

  bool IsWellFormed() const;  // the document holds at least one element
  const std::string& GetError() const;

  // Navigation. An empty name matches any element. A failed find leaves the
  // position where it was.
  bool FindElem(const std::string& name = "");
  bool FindChildElem(const std::string& name = "");
  bool IntoElem();   // the child position becomes the main position
  bool OutOfElem();  // the parent becomes the main position again
  void ResetPos();   // top level, before the first element
  void ResetMainPos();
  void ResetChildPos();

  // Reading at the position; empty text when there is nothing there.
  std::string GetTagName() const;
  std::string GetChildTagName() const;
  std::string GetData() const;  // text of an element without child elements
  std::string GetChildData() const;
  std::string GetAttrib(const std::string& name) const;
  std::string GetChildAttrib(const std::string& name) const;

  // Editing. AddElem puts the new element after the main position (at the
  // end of the level when there is none) and makes it the main position;
  // AddChildElem does the same one level down. An attribute that exists
  // keeps its place and gets the new value; a new one goes last.
  bool AddElem(const std::string& name, const std::string& data = "");
  bool AddChildElem(const std::string& name, const std::string& data = "");
  bool AddAttrib(const std::string& name, const std::string& value);
  bool SetAttrib(const std::string& name, const std::string& value);
  bool AddChildAttrib(const std::string& name, const std::string& value);
  bool SetChildAttrib(const std::string& name, const std::string& value);
  bool SetData(const std::string& data);  // refused on an element with child elements
  bool SetChildData(const std::string& data);
  // The previous element becomes the position, so a following find goes on
  // with the element after the removed one.
  bool RemoveElem();
  bool RemoveChildElem();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
