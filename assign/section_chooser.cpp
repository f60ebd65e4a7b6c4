// Scaffolding: the chooser's own builder replaces this file.
#include "assign/section_chooser.h"

namespace section_chooser {

void OpenSectionChooser(const BookResourceRecord&, const std::string&, CButtonUI*) {}
std::string GetSelectedSections(const BookResourceRecord&) { return {}; }
void StartTasklane(const std::string&, const std::string&, const std::string&) {}
void EndTasklane() {}
std::string WriteRefAnswerHandoff(const std::string&, const std::string&) { return {}; }
void OnCopyData(const std::optional<BookResourceRecord>&, LPARAM) {}

}  // namespace section_chooser
