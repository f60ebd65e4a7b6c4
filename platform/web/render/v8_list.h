// Between script values and process-message lists, as messages from pages
// and to pages convert them.
#pragma once

#include <cstddef>

#include "platform/web/render/process_message.h"
#include "platform/web/render/v8_value.h"

namespace web {

// Element `index` of `list` from a script value, tested in this order: array
// (a nested list, element by element), string, bool, int, double; anything
// else (undefined, null, objects, functions) leaves a null element.
void SetListFromV8(ListValue& list, std::size_t index, const RefPtr<V8Value>& value);

// A script value from element `index`: bool, int, double and string as the
// same kind, a nested list as an array, a null element as null. Arrays need a
// current context (null pointer without one).
RefPtr<V8Value> V8FromList(const ListValue& list, std::size_t index);
// The whole list as an array (current context needed).
RefPtr<V8Value> V8ArrayFromList(const ListValue& list);

}  // namespace web
