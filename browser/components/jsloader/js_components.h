// The script components of a web process: for every new script context a
// component manager of its own, made through libplugbay.so's CreateObject
// and initialised from "config/jsobject.xml" of Helper's program folder;
// its "Bindery" binds the registered objects into the context and
// "Heirloom" gets the (empty) task texts. Render thread; the state is
// guarded, so a release from elsewhere is safe too.
#pragma once

#include <cstddef>
#include <string>

#include "platform/web/render/v8_value.h"

namespace jscomponents {

// Loads the components for a context, once: a second call for the same
// context loads nothing and answers false. False too when the manager
// cannot be made or the list loads no "Bindery" (such a manager serves
// until the context's release all the same). A list that fails part way is logged as an
// error and the components loaded before the failure still serve.
bool LoadJsComponents(web::RefPtr<web::V8Context> context);

// At the context's release, while it is still valid: "Bindery" lets go of
// the objects bound into it, and the context's manager is uninitialised and
// released, so nothing of a page that went stays alive. The components'
// libraries stay mapped (script objects of the page may be finalised later).
void DropJsComponents(const web::RefPtr<web::V8Context>& context);

// Whether components were loaded for the context and not dropped.
bool HasJsComponents(const web::RefPtr<web::V8Context>& context);

// Managers the loader made and that are not known to be destroyed: those of
// contexts not yet released, and those that some other holder kept alive
// after the loader's last release.
std::size_t LiveJsComponentManagers();

// The list the loader reads: program folder + "/config/jsobject.xml".
std::string JsComponentListPath();

}  // namespace jscomponents
