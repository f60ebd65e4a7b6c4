// CDialogBuilder: makes a control tree from an XML skin. The skin is read
// from the manager's resource source (see CPaintManagerUI::
// GetResourceSource); its one root is <Window>, whose attributes size the
// window and whose <Font> children fill the manager's font table, followed
// by the controls. A tag names a class by itself plus "UI" (Button ->
// CButtonUI); tags the toolkit does not know go to the callback.
//
// Strict: a skin that is not well-formed, has not exactly one Window root,
// names a class nobody makes, puts children under a control that is not a
// container, is too deep or too large, or names a picture that is missing
// or does not decode gives no tree at all. The reason is logged and kept
// in GetError(); nothing is half built.
#pragma once

#include <string>

#include "platform/toolkit/resource_source.h"

class CControlUI;
class CPaintManagerUI;
class IDialogBuilderCallback;

class CDialogBuilder {
 public:
  // Limits that keep a hostile skin from exhausting the stack or memory.
  static constexpr int kMaxDepth = 64;
  static constexpr int kMaxElements = 10000;

  // Reads skinFile from the manager's source (the process's current source
  // when manager is null or has none), builds it and, with a manager,
  // applies the Window attributes and fonts to it. With parent (a
  // container), the Window's controls are added to it and the first is
  // returned. Returns the root control, owned by the caller (or by parent),
  // or null with the reason in GetError().
  CControlUI* Create(const std::string& skinFile, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);

  // As Create, from XML text in memory; pictures are still checked against
  // source (the manager's when source is null).
  CControlUI* CreateFromText(const std::string& xml, IDialogBuilderCallback* callback = nullptr,
                             CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr,
                             toolkit::ResourceSourcePtr source = nullptr);

  const std::string& GetError() const { return error_; }

 private:
  std::string error_;
};

namespace toolkit {

// A new control of a class the toolkit knows, by tag ("Button") or class
// name ("ButtonUI"); null for any other.
CControlUI* CreateControlByClass(const std::string& tag);

}  // namespace toolkit
