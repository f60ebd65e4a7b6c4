/*
 * Sets up fontconfig once per process with the toolkit's built-in alias configuration and
 * describes fonts to Pango. LoadFontAliases parses the embedded configuration.
 * EnsureFontConfiguration also tells Pango's default fontconfig map that the configuration
 * changed. ResolveFontFamily runs a full fontconfig match with the text language. TFontInfo builds
 * its Pango description on first use and caches it.
 */
#include "platform/toolkit/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

extern const char kToolkitFontsConf[];

namespace toolkit {

bool LoadFontAliases() {
  // The static local runs the lambda once and keeps the result, so a failure is never retried.
  static const bool loaded = [] {
    if (!FcInit()) return false;
    return FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(kToolkitFontsConf),
                                          FcTrue) == FcTrue;
  }();
  return loaded;
}

bool EnsureFontConfiguration() {
  static const bool loaded = [] {
    const bool ok = LoadFontAliases();
    // A font map made before the aliases were known would keep stale
    // matches.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    return ok;
  }();
  return loaded;
}

std::string ResolveFontFamily(const std::string& family) {
  EnsureFontConfiguration();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The language tag steers substitution toward fonts that cover it; TextLanguage uses the same
  // tag.
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // The family returned can differ from the one asked for when fontconfig substitutes, and is
  // empty when nothing matches. matched points into match, so it is copied before match is
  // destroyed.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string name;
  FcChar8* matched = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch)
    name = reinterpret_cast<const char*>(matched);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return name;
}

PangoLanguage* TextLanguage() { return pango_language_from_string("zh-cn"); }

}  // namespace toolkit

void TFontInfo::DescriptionDeleter::operator()(PangoFontDescription* d) const { pango_font_description_free(d); }

PangoFontDescription* TFontInfo::GetDescription() const {
  // Built on first use. An empty name gets the built-in default family. A non-positive size
  // becomes 12, set as an absolute size in Pango units (12 * PANGO_SCALE).
  if (!description_) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, sFontName.empty() ? "微软雅黑" : sFontName.c_str());
    pango_font_description_set_absolute_size(d, static_cast<double>(iSize > 0 ? iSize : 12) * PANGO_SCALE);
    pango_font_description_set_weight(d, bBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, bItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    description_.reset(d, DescriptionDeleter());
  }
  return description_.get();
}
