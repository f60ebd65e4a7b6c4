// A page script for tests of what an origin may store: run it once in the
// page, then `write(key, bytes)` adds that many bytes to the origin's
// IndexedDB and sets `written[key]` to "stored" or to the error's name
// ("QuotaExceededError") when the write is refused. Poll `written[key]`
// (a script's answer each time) until it is no longer undefined.
#pragma once

#include <functional>
#include <string>

namespace webtest {

inline constexpr char kIndexedDbWriteScript[] = R"JS(
window.written = {};
window.write = function (key, bytes) {
  var open = indexedDB.open('homework');
  open.onupgradeneeded = function () { open.result.createObjectStore('answers'); };
  open.onerror = function () { written[key] = 'open: ' + open.error.name; };
  open.onsuccess = function () {
    var db = open.result;
    var put = db.transaction('answers', 'readwrite');
    put.objectStore('answers').put(new Uint8Array(bytes), key);
    put.oncomplete = function () { db.close(); written[key] = 'stored'; };
    put.onabort = function () { db.close(); written[key] = put.error ? put.error.name : 'aborted'; };
  };
};
'ready';
)JS";

// Runs write(key, bytes) through evaluate (a script's answer) and pumps
// until written[key] is set: its value, or "no answer" when the page gave
// none in pumpUntil's time.
inline std::string WriteToIndexedDb(const std::function<std::string(const std::string&)>& evaluate,
                                    const std::function<bool(const std::function<bool()>&)>& pumpUntil,
                                    const std::string& key, long long bytes) {
  evaluate("write('" + key + "', " + std::to_string(bytes) + ")");
  std::string outcome;
  bool answered = pumpUntil([&] {
    outcome = evaluate("String(written['" + key + "'])");
    return outcome != "undefined";
  });
  return answered ? outcome : "no answer";
}

}  // namespace webtest
