// The script components of a web process: for every new script context a
// component manager of its own, made through libplugbay.so's CreateObject
// and initialised from "config/jsobject.xml" of Helper's program folder;
// its "Bindery" binds the registered objects into the context and
// "Heirloom" gets the (empty) task texts. Render thread; the state is
// guarded, so a release from elsewhere is safe too.
#pragma once

#include <string>

#include "platform/web/render/v8_value.h"

namespace jscomponents {

// Loads the components for a context, once: a second call for the same
// context loads nothing and answers false. False too when the manager
// cannot be made or the list loads no "Bindery" (then nothing is
// remembered for the context). A list that fails part way is logged as an
// error and the components loaded before the failure still serve.
bool LoadJsComponents(web::RefPtr<web::V8Context> context);

// Forgets the context's manager. The manager is neither uninitialised nor
// released: its objects may still be reachable from script of that page
// while it goes away, so it is kept for the life of the process.
void DropJsComponents(const web::RefPtr<web::V8Context>& context);

// Whether components were loaded for the context and not dropped.
bool HasJsComponents(const web::RefPtr<web::V8Context>& context);

// The list the loader reads: program folder + "/config/jsobject.xml".
std::string JsComponentListPath();

}  // namespace jscomponents
