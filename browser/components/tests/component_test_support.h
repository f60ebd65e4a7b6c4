// What the component framework's tests share: the folders of the built
// libraries, a journal service, and a component manager made through
// libplugbay.so's own export.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browser/components/public/iplugbay.h"
#include "browser/components/tests/test_journal.h"

namespace componenttest {

// build/browser/components/test-components: the test component libraries.
std::string TestComponentDir();
// The host's program folder in the build, where libplugbay.so lies.
std::string ProgramDir();

// A journal the test keeps on its stack; components write into it.
class Journal final : public ITestJournal {
 public:
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override;
  long AddRef() override { return 2; }  // owned by the test
  long Release() override { return 1; }
  void Record(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// libplugbay.so, loaded for the test's life.
class PlugbayLibrary {
 public:
  PlugbayLibrary();
  ~PlugbayLibrary();
  CreateObjectFunction createObject = nullptr;
  // A new manager (count 1) with the journal registered as "Journal".
  IPlugbay* NewManager(Journal* journal);

 private:
  void* m_module = nullptr;
};

// Writes text into a new file of a fresh folder and returns its path.
std::string WriteList(const std::string& text, const std::string& name = "list.xml");

// Whether the library at path is mapped in this process now.
bool IsLoaded(const std::string& path);

}  // namespace componenttest
