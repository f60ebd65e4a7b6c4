/*
 * Turns a skin's XML text into a tree of controls. CreateFromText requires UTF-8, well-formed XML
 * and a single <Window> root. A Build object then collects fonts and defaults and makes each other
 * child element into a control held by unique_ptr, checking depth, element count, class, image
 * attributes and nesting. The manager gets window settings and fonts only after the whole build
 * succeeds. The controls are then returned as a single root or added to the given parent
 * container, and any failure sets error_ and prints a line to stderr.
 */
#include "platform/toolkit/dialog_builder.h"

#include <glib.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/image_string.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/text_util.h"
#include "platform/toolkit/ui.h"

namespace toolkit {

CControlUI* CreateControlByClass(const std::string& tag) {
  std::string name = tag;
  // A trailing "UI" is dropped, so "ButtonUI" and "Button" make the same control, while a tag that
  // is just "UI" is kept. An unknown name returns null.
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "UI") == 0) name.resize(name.size() - 2);
  // The toolkit's classes, by the tag a skin gives them.
  static const std::map<std::string, CControlUI* (*)()> kMakers = {
      {"Control", []() -> CControlUI* { return new CControlUI; }},
      {"Container", []() -> CControlUI* { return new CContainerUI; }},
      {"VerticalLayout", []() -> CControlUI* { return new CVerticalLayoutUI; }},
      {"HorizontalLayout", []() -> CControlUI* { return new CHorizontalLayoutUI; }},
      {"TabLayout", []() -> CControlUI* { return new CTabLayoutUI; }},
      {"TileLayout", []() -> CControlUI* { return new CTileLayoutUI; }},
      {"Label", []() -> CControlUI* { return new CLabelUI; }},
      {"Text", []() -> CControlUI* { return new CTextUI; }},
      {"Button", []() -> CControlUI* { return new CButtonUI; }},
      {"Option", []() -> CControlUI* { return new COptionUI; }},
      {"CheckBox", []() -> CControlUI* { return new CCheckBoxUI; }},
      {"Edit", []() -> CControlUI* { return new CEditUI; }},
      {"RichEdit", []() -> CControlUI* { return new CRichEditUI; }},
      {"ScrollBar", []() -> CControlUI* { return new CScrollBarUI; }},
      {"Progress", []() -> CControlUI* { return new CProgressUI; }},
      {"Animation", []() -> CControlUI* { return new CAnimationUI; }},
      {"Combo", []() -> CControlUI* { return new CComboUI; }},
      {"List", []() -> CControlUI* { return new CListUI; }},
      {"ListHeader", []() -> CControlUI* { return new CListHeaderUI; }},
      {"ListHeaderItem", []() -> CControlUI* { return new CListHeaderItemUI; }},
      {"ListLabelElement", []() -> CControlUI* { return new CListLabelElementUI; }},
      {"ListContainerElement", []() -> CControlUI* { return new CListContainerElementUI; }},
      {"TreeView", []() -> CControlUI* { return new CTreeViewUI; }},
      {"TreeNode", []() -> CControlUI* { return new CTreeNodeUI; }},
      {"WebBrowser", []() -> CControlUI* { return new CWebBrowserUI; }},
  };
  auto it = kMakers.find(name);
  return it == kMakers.end() ? nullptr : it->second();
}

}  // namespace toolkit

namespace {

bool EndsWithImage(const std::string& name) {
  // The suffix test runs on the FoldCase form. "bkimage" matches, and so does "image" alone, since
  // the size test allows exactly 5 characters.
  std::string folded = toolkit::FoldCase(name);
  return folded.size() >= 5 && folded.compare(folded.size() - 5, 5, "image") == 0;
}

// One build: the tree is made first and checked whole; only a tree that is
// sound touches the manager.
class Build {
 public:
  Build(IDialogBuilderCallback* callback, toolkit::ResourceSourcePtr source)
      : callback_(callback), source_(std::move(source)) {}

  const std::string& Error() const { return error_; }

  // The Window root's controls, built; empty with Error() set on failure.
  bool Run(const pugi::xml_node& window, std::vector<std::unique_ptr<CControlUI>>* controls) {
    // Only element children count. A Default applies only to controls built after it in document
    // order, and a later Default for the same name replaces an earlier one.
    for (pugi::xml_node node : window.children()) {
      if (node.type() != pugi::node_element) continue;
      std::string tag = node.name();
      if (tag == "Font") {
        fonts_.push_back(node);
      } else if (tag == "Default") {
        defaults_[toolkit::FoldCase(node.attribute("name").value())] = node.attribute("value").value();
      } else if (tag == "Image" || tag == "Include") {
        return Fail("<" + tag + "> is not supported");
      } else {
        std::unique_ptr<CControlUI> control = MakeTree(node, 1);
        if (!control) return false;
        controls->push_back(std::move(control));
      }
    }
    // A Window that holds only Font and Default nodes fails the build.
    if (controls->empty()) return Fail("the Window holds no control");
    return true;
  }

  const std::vector<pugi::xml_node>& Fonts() const { return fonts_; }

 private:
  bool Fail(const std::string& reason) {
    // Only the first reason is kept, so the innermost cause is the one reported while the
    // recursion unwinds.
    if (error_.empty()) error_ = reason;
    return false;
  }

  bool CheckImage(const std::string& attribute, const std::string& value) {
    // A value that is not blank must parse and must load now. A leading '/' loads directly, and
    // anything else loads through the skin's resource source. A missing picture therefore fails
    // the build instead of painting nothing later.
    if (toolkit::TrimBlanks(value).empty()) return true;  // no picture
    std::string why;
    std::optional<toolkit::ImageDrawInfo> info = toolkit::ParseImageString(value, &why);
    if (!info) return Fail("the " + attribute + " \"" + value + "\" does not parse: " + why);
    toolkit::ImagePtr image =
        info->file.front() == '/'
            ? toolkit::ImageCache::Get().Load(info->file, info->mask, 1.0)
            : toolkit::ImageCache::Get().Load(*source_, info->file, info->mask, 1.0);
    if (!image) return Fail("the picture " + info->file + " is missing or does not decode");
    return true;
  }

  std::unique_ptr<CControlUI> MakeTree(const pugi::xml_node& node, int depth) {
    // Window's direct children are depth 1. elements_ counts across the whole build, not per
    // subtree.
    if (depth > CDialogBuilder::kMaxDepth) {
      Fail("the skin is nested deeper than " + std::to_string(CDialogBuilder::kMaxDepth));
      return nullptr;
    }
    if (++elements_ > CDialogBuilder::kMaxElements) {
      Fail("the skin has more than " + std::to_string(CDialogBuilder::kMaxElements) + " elements");
      return nullptr;
    }
    std::string tag = node.name();
    std::unique_ptr<CControlUI> control(toolkit::CreateControlByClass(tag));
    // Built-in classes come first; the callback is asked only for tags the toolkit does not know.
    if (!control && callback_) control.reset(callback_->CreateControl(tag));
    if (!control) {
      Fail("no control of the class <" + tag + ">");
      return nullptr;
    }
    // Defaults are applied before the element's own attributes, so the attributes override them.
    // The key is the tag as written, so a Default named "Button" does not reach a <ButtonUI>
    // element.
    if (auto it = defaults_.find(toolkit::FoldCase(tag)); it != defaults_.end()) control->ApplyAttributeList(it->second);
    for (pugi::xml_attribute attribute : node.attributes()) {
      std::string name = attribute.name();
      std::string value = attribute.value();
      // If an image attribute fails, the unique_ptr deletes the partly set-up control.
      if ((EndsWithImage(name)) && !CheckImage(name, value)) return nullptr;
      control->SetAttribute(name, value);
    }
    // A control counts as a container only if it answers "IContainer". Text inside any element is
    // still allowed, because only element children are checked.
    auto* container = static_cast<IContainerUI*>(control->GetInterface("IContainer"));
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (!container) {
        Fail("<" + tag + "> is not a container but holds <" + child.name() + ">");
        return nullptr;
      }
      std::unique_ptr<CControlUI> item = MakeTree(child, depth + 1);
      // A failure returns null up the recursion, and each level's unique_ptr deletes its control
      // together with the children already added to it.
      if (!item) return nullptr;
      // If Add refuses, item still owns the child and frees it; release comes only after a
      // successful Add.
      if (!container->Add(item.get())) {
        Fail("<" + tag + "> does not take <" + child.name() + ">");
        return nullptr;
      }
      item.release();  // the container owns it now
    }
    return control;
  }

  IDialogBuilderCallback* callback_;
  toolkit::ResourceSourcePtr source_;
  std::map<std::string, std::string> defaults_;
  std::vector<pugi::xml_node> fonts_;
  int elements_ = 0;
  std::string error_;
};

bool ReadFlag(const pugi::xml_node& node, const char* name) {
  // A missing or unparsable attribute reads as false.
  return toolkit::ParseBool(node.attribute(name).value()).value_or(false);
}

void ApplyWindow(const pugi::xml_node& window, const std::vector<pugi::xml_node>& fonts, CPaintManagerUI* manager) {
  // Unknown attributes and unparsable values are ignored.
  for (pugi::xml_attribute attribute : window.attributes()) {
    std::string name = attribute.name();
    std::string_view value = attribute.value();
    if (name == "size") {
      if (auto size = toolkit::ParseSize(value)) manager->SetInitSize(size->cx, size->cy);
    } else if (name == "caption") {
      if (auto rect = toolkit::ParseRect(value)) manager->SetCaptionRect(*rect);
    } else if (name == "sizebox") {
      if (auto rect = toolkit::ParseRect(value)) manager->SetSizeBox(*rect);
    } else if (name == "roundcorner") {
      if (auto size = toolkit::ParseSize(value)) manager->SetRoundCorner(size->cx, size->cy);
    } else if (name == "mininfo") {
      if (auto size = toolkit::ParseSize(value)) manager->SetMinInfo(size->cx, size->cy);
    } else if (name == "maxinfo") {
      if (auto size = toolkit::ParseSize(value)) manager->SetMaxInfo(size->cx, size->cy);
    } else if (name == "defaultfontcolor") {
      if (auto color = toolkit::ParseColor(value)) manager->SetDefaultFontColor(*color);
    } else if (name == "disabledfontcolor") {
      if (auto color = toolkit::ParseColor(value)) manager->SetDefaultDisabledColor(*color);
    }
  }
  for (const pugi::xml_node& font : fonts) {
    std::string face = font.attribute("name").value();
    // A missing or unparsable size becomes 12. Each font flagged default is also passed to
    // SetDefaultFont, in document order.
    int size = toolkit::ParseInt(font.attribute("size").value()).value_or(12);
    bool bold = ReadFlag(font, "bold"), underline = ReadFlag(font, "underline"), italic = ReadFlag(font, "italic");
    manager->AddFont(face, size, bold, underline, italic);
    if (ReadFlag(font, "default")) manager->SetDefaultFont(face, size, bold, underline, italic);
  }
}

toolkit::ResourceSourcePtr SourceFor(CPaintManagerUI* manager) {
  // The window's own source is used, or the global one without a manager. A folder source over the
  // resource path is the last resort.
  toolkit::ResourceSourcePtr source = manager ? manager->GetWindowResourceSource() : CPaintManagerUI::GetResourceSource();
  if (!source) source = std::make_shared<toolkit::FolderResourceSource>(CPaintManagerUI::GetResourcePath());
  return source;
}

}  // namespace

CControlUI* CDialogBuilder::Create(const std::string& skinFile, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
  toolkit::ResourceSourcePtr source = SourceFor(manager);
  std::string xml;
  if (!source->Read(skinFile, &xml)) {
    error_ = "the skin file " + skinFile + " is not in " + source->Id();
    std::fprintf(stderr, "toolkit: no window: %s\n", error_.c_str());
    return nullptr;
  }
  // Any build error gets the file name in front of it.
  CControlUI* root = CreateFromText(xml, callback, manager, parent, source);
  if (!root) error_ = skinFile + ": " + error_;
  return root;
}

CControlUI* CDialogBuilder::CreateFromText(const std::string& xml, IDialogBuilderCallback* callback,
                                           CPaintManagerUI* manager, CControlUI* parent,
                                           toolkit::ResourceSourcePtr source) {
  // Cleared so that a success leaves no stale message.
  error_.clear();
  auto fail = [&](const std::string& reason) -> CControlUI* {
    error_ = reason;
    std::fprintf(stderr, "toolkit: no window: %s\n", reason.c_str());
    return nullptr;
  };
  if (!source) source = SourceFor(manager);
  // Skins are UTF-8 whatever they declare; other bytes would reach labels
  // as text that cannot be drawn.
  if (!g_utf8_validate(xml.data(), static_cast<gssize>(xml.size()), nullptr)) return fail("the skin is not UTF-8");
  pugi::xml_document document;
  pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(),
                                                       pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  if (!parsed) {
    return fail(std::string("the skin is not well-formed XML (") + parsed.description() + " at byte " +
                std::to_string(parsed.offset) + ")");
  }
  // Only a declaration that is the first node is checked. A declaration without an encoding
  // passes.
  if (pugi::xml_node declaration = document.first_child(); declaration.type() == pugi::node_declaration) {
    std::string encoding = toolkit::FoldCase(declaration.attribute("encoding").value());
    if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8") {
      return fail("the skin declares " + encoding + ", not UTF-8");
    }
  }
  pugi::xml_node window;
  int roots = 0;
  // Every top-level element is counted so that two roots fail instead of the last one quietly
  // winning.
  for (pugi::xml_node node : document.children()) {
    if (node.type() != pugi::node_element) continue;
    ++roots;
    window = node;
  }
  if (roots != 1) return fail("the skin has " + std::to_string(roots) + " root elements, not one");
  if (std::string(window.name()) != "Window") return fail(std::string("the skin's root is <") + window.name() + ">, not <Window>");

  // The parent is checked before building, so a wrong parent fails without making any control.
  IContainerUI* container = parent ? static_cast<IContainerUI*>(parent->GetInterface("IContainer")) : nullptr;
  if (parent && !container) return fail("the parent given to the builder is not a container");

  Build build(callback, source);
  std::vector<std::unique_ptr<CControlUI>> controls;
  if (!build.Run(window, &controls)) return fail(build.Error());
  // Without a parent the skin must hold exactly one control; with a parent, all of its controls
  // are added.
  if (!parent && controls.size() != 1) {
    return fail("the Window holds " + std::to_string(controls.size()) + " controls, not one root");
  }
  // Applied only after a complete build, so a failed skin leaves the manager untouched. Without a
  // manager, fonts and window attributes are not applied.
  if (manager) ApplyWindow(window, build.Fonts(), manager);
  CControlUI* first = controls.front().get();
  if (!parent) return controls.front().release();
  // Each control is released only after a successful Add. On a refusal, the vector deletes that
  // control and the ones after it, while earlier ones stay in the parent.
  for (auto& control : controls) {
    if (!container->Add(control.get())) return fail("the parent does not take the skin's controls");
    control.release();
  }
  // The parent now owns first; the caller gets a pointer it does not own.
  return first;
}
