// What the browser side hands every web-process extension at its start, in
// the GVariant form "(sss)" both sides use. Header-only: the browser side
// does not link the render library.
#pragma once

#include <glib.h>

#include <string>

namespace web {

struct RenderInitData {
  std::string commandText;    // the host's command line
  std::string programFolder;  // the host's program folder
  std::string acceptLanguage;  // the Accept-Language of every request; empty: WebKit's own
};

// A floating reference.
inline GVariant* RenderInitDataToVariant(const RenderInitData& data) {
  return g_variant_new("(sss)", data.commandText.c_str(), data.programFolder.c_str(), data.acceptLanguage.c_str());
}

// False (and `data` unchanged) when the variant is not of that form.
inline bool RenderInitDataFromVariant(GVariant* variant, RenderInitData& data) {
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("(sss)"))) return false;
  const char* command = nullptr;
  const char* folder = nullptr;
  const char* language = nullptr;
  g_variant_get(variant, "(&s&s&s)", &command, &folder, &language);
  data.commandText = command;
  data.programFolder = folder;
  data.acceptLanguage = language;
  return true;
}

}  // namespace web
