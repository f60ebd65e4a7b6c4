// What the script-component page tests share: a program folder of their
// own (the shipped manager and components, the test script object, a list
// written by the test) and the browser log the web process writes.
#pragma once

#include <string>

namespace scripttest {

// A fresh program folder holding libplugbay.so, libBindery.so,
// libPortico.so, config/external.js and config/log.conf of the build, the
// test script object as libTestScriptObject.so, and `list` as
// config/jsobject.xml.
std::string MakeProgramFolder(const std::string& list);

// A list entry for the test script object ("name|functions|events|script").
std::string TestObjectEntry(const std::string& arguments);

// The shipped log.conf's file under this test's HOME; empty when none yet.
std::string ReadBrowserLog();

}  // namespace scripttest
