// Fonts of the toolkit: the process's font aliases, font-table entries and
// the Pango descriptions drawn from them. Sizes are in pixels, as windows
// register them; text is laid out for the language zh-cn.
#pragma once

#include <memory>
#include <string>
#include <utility>

// Pango's own names for the two types used here: most files that reach this
// header through the paint manager draw nothing with Pango, and its headers
// are a tenth of a second of every such compile.
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLanguage PangoLanguage;

namespace toolkit {

// Loads the alias file (compiled into the library) into the process's
// current fontconfig setup, once; later calls do nothing. False when
// fontconfig refused it.
bool EnsureFontConfiguration();

// Its fontconfig half, on any thread: fontconfig's own start (every
// configuration file of the system read, the font caches mapped; tens of
// milliseconds) and the aliases. A program calls it ahead on a thread of
// its own, once its environment is settled, so that the start runs beside
// other work; a thread that needs fonts meanwhile waits for it.
bool LoadFontAliases();

// The family fontconfig picks for a family name, e.g. "Noto Sans CJK SC"
// for "微软雅黑".
std::string ResolveFontFamily(const std::string& family);

PangoLanguage* TextLanguage();

}  // namespace toolkit

struct TFontInfo {
  TFontInfo() = default;
  TFontInfo(std::string name, int size, bool bold, bool underline, bool italic)
      : sFontName(std::move(name)), iSize(size), bBold(bold), bUnderline(underline), bItalic(italic) {}

  std::string sFontName;
  int iSize = 12;  // pixels
  bool bBold = false;
  bool bUnderline = false;
  bool bItalic = false;

  // Built on first use; the description does not carry the underline.
  PangoFontDescription* GetDescription() const;

 private:
  struct DescriptionDeleter {
    void operator()(PangoFontDescription* d) const;
  };
  mutable std::shared_ptr<PangoFontDescription> description_;
};
