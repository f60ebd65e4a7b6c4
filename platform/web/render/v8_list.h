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

// As SetListFromV8, for values a page may have shaped against us: false, and
// `list` unusable, where the lenient conversion would leave null for arrays
// nesting deeper than kMaxListDepth below `list` (a self-containing array
// included), or when arrays hold more elements in all than `elementsLeft`,
// which counts down, so one budget can span several calls.
bool SetListFromV8Checked(ListValue& list, std::size_t index, const RefPtr<V8Value>& value,
                          std::size_t& elementsLeft);

// A script value from element `index`: bool, int, double and string as the
// same kind, a nested list as an array, a null element as null. Arrays need a
// current context (null pointer without one).
RefPtr<V8Value> V8FromList(const ListValue& list, std::size_t index);
// The whole list as an array (current context needed).
RefPtr<V8Value> V8ArrayFromList(const ListValue& list);

}  // namespace web
