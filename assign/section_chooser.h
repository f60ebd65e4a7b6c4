// The section chooser of a chosen resource: the browser host on a page of
// the tools server for three kinds, a preview in the correcting program for
// two. The host's answer (WM_COPYDATA, wParam 2) is stored on the chosen
// resource the teacher last opened the chooser for. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/win/process.h"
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

// Ends the host started last (exit code 4) and starts a new one from
// "<program folder>/vuRaduviv/tasklane"; nothing when that file is missing.
// The command text carries the teacher's token, so it reaches the host as
// its secret text, never on its command line.
void StartTasklane(const std::string& resourceUrl, const std::string& sections, const std::string& settype);
// Ends the host started last, if any, and waits for it up to kEndWaitMs: a
// host still dying would hold the single-instance mutex the next one asks
// for, and that one would quit without showing anything.
void EndTasklane();
inline constexpr DWORD kEndWaitMs = 2000;
// The host started last; null before the first start and after a failed one.
// Shared, so a caller may keep watching a host after the next one replaced it.
std::shared_ptr<win::Process> TasklaneHandle();
// Ends the host started last and forgets it, as before the first start: the
// handle is kept for the whole run, and a test case after another starts
// from none.
void ForgetTasklaneForTesting();

// The command text of the host: "resurl=%s sectedsection=%s projname=%s
// settype=%s" with the values as they are.
std::string TasklaneCommandText(const std::string& resourceUrl, const std::string& sections,
                                const std::string& settype);
// The tools server's page of a browser-host kind with the authentication
// query and the version id filled in; the base address alone for a kind
// without a page.
std::string ChooserAddress(const std::string& resourceType, const std::string& authQuery,
                           const std::string& versionId);
// The version a resource's sections belong to: its own, or its parent's
// when the service answers "0" for a shared one.
std::string ChooserVersionId(const BookResourceRecord& resource);

// Writes the paper data and the preview hand-off file into the documents
// project folder, each atomically; the hand-off's path. The service call
// runs through ui::RunBlocking over the main frame window (any caller's
// thread waits the same way without one). A failed call leaves the paper
// file empty and the preview still opens (a hand-off that cannot be written
// leaves the old file, and the correcting program says what it read). Empty
// for a kind without a preview file.
std::string WriteRefAnswerHandoff(const std::string& versionId, const std::string& resourceType);

// A WM_COPYDATA with wParam 2 for a visible page: the text is stored as the
// checkedSections of the chosen resource that is `lastOpened`; nothing
// changes when there is none or it is no longer chosen.
void OnCopyData(const std::optional<BookResourceRecord>& lastOpened, LPARAM copyData);

}  // namespace section_chooser
