// The section chooser of a chosen resource: the browser host on a page of
// the tools server for three kinds, a preview in the correcting program for
// two. The host's answer (WM_COPYDATA, wParam 2) is stored on the chosen
// resource the teacher last opened the chooser for. UI thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/win/types.h"
#include "service/book_records.h"

class CButtonUI;

namespace section_chooser {

inline constexpr WPARAM kSectionsCopyData = 2;

// Opens the chooser for `resource`, the record behind a select button whose
// user data is `resourceType`. `disableWhilePreview` (page 3's button) is
// disabled while a preview is prepared.
void OpenSectionChooser(const BookResourceRecord& resource, const std::string& resourceType,
                        CButtonUI* disableWhilePreview);

// The sections last received for the resource, empty when it is not chosen.
std::string GetSelectedSections(const BookResourceRecord& resource);

// Ends the host started last (exit code 4) and starts a new one.
void StartTasklane(const std::string& resourceUrl, const std::string& sections, const std::string& settype);
// Ends the host started last, if any, waiting for it a bounded time.
void EndTasklane();

// Writes the paper data and the preview hand-off file; the hand-off's path.
std::string WriteRefAnswerHandoff(const std::string& versionId, const std::string& resourceType);

// A WM_COPYDATA with wParam 2 for a visible page: the text is stored as the
// checkedSections of the chosen resource that is `lastOpened`; nothing
// changes when there is none or it is no longer chosen.
void OnCopyData(const std::optional<BookResourceRecord>& lastOpened, LPARAM copyData);

}  // namespace section_chooser
