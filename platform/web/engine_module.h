// The browser engine as a module that a program opens only when a page
// first asks for a web view, so a program with one rarely shown browser
// box does not load WebKit at every start. The module
// (libbrelo_web_engine.so, in the program folder) makes a
// web::WebBrowserEngine for a toolkit browser slot.
//
//   std::string why;
//   web::BrowserEngineMaker make = web::LoadBrowserEngineModule(folder + "/" + web::kBrowserEngineModule, &why);
//   if (make) slot.SetEngine(make(&slot));
//
// This header and the loader need no WebKit.
#pragma once

#include <string>

#include "platform/toolkit/web_browser.h"

namespace web {

inline constexpr char kBrowserEngineModule[] = "libbrelo_web_engine.so";
inline constexpr char kBrowserEngineMakerSymbol[] = "BreloMakeWebBrowserEngine";
// What a page shows where it cannot show the page (a failed load, no engine).
inline constexpr char kPageNotOpenedText[] = "无法打开此页面";

// Makes an engine for the slot, which owns it; null for a null slot.
using BrowserEngineMaker = IWebBrowserEngine* (*)(CWebBrowserUI* slot);

// The module's maker, the module opened on the first call for its path and
// kept loaded; null with the reason (dlopen's or dlsym's words) otherwise.
// Any thread; a failed path is tried again on the next call.
BrowserEngineMaker LoadBrowserEngineModule(const std::string& path, std::string* why);

}  // namespace web
