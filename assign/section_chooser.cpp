/*
 * Opens the section chooser for a book resource. Browser-host kinds start an external tasklane
 * program, passing a tools address, the chosen sections and a settype in its command text. Preview
 * kinds instead fetch the paper, write two hand-off files and start the preview with them. A
 * single process-wide handle keeps the tasklane host, and every start ends the previous host
 * first. Sections the chooser sends back arrive through OnCopyData and are stored on the matching
 * resource in HomeworkSelection, where GetSelectedSections finds them when the chooser opens
 * again.
 */
#include "assign/section_chooser.h"

#include <initializer_list>
#include <string_view>

#include <json/json.h>

#include "assign/homework_selection.h"
#include "assign/resource_kinds.h"
#include "platform/toolkit/button.h"
#include "platform/win/copy_data_text.h"
#include "platform/win/message.h"
#include "platform/win/shell_folders.h"
#include "service/json_text.h"
#include "service/web_api_obj.h"
#include "shell/brand/deployment.h"
#include "shell/helpers_path.h"
#include "shell/launchers.h"
#include "shell/project_module_controller.h"
#include "ui/blocking_call.h"

namespace section_chooser {
namespace {

constexpr char kPaperFileName[] = "refanswerjsonfile.json";

std::shared_ptr<win::Process>& StoredHost() {
  static auto* host = new std::shared_ptr<win::Process>;  // kept for the whole run
  return *host;
}

// Puts the values in the places of the pattern's "%s", in order, as they
// are: nothing in a tools address is percent-encoded.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  std::size_t from = 0;
  for (std::size_t at = pattern.find("%s"); at != std::string_view::npos; at = pattern.find("%s", from)) {
    out.append(pattern.substr(from, at - from));
    if (next != values.end()) out.append(*next++);
    from = at + 2;
  }
  out.append(pattern.substr(from));
  return out;
}

// The hand-off is a one-element array in which only refanswerjsonfile varies. It points at the
// paper written beside the hand-off file.
Json::Value HandoffObject(const std::string& paperPath) {
  Json::Value item(Json::objectValue);
  item["userid"] = 0;
  item["username"] = 0;
  item["refanswerjsonfile"] = paperPath;
  item["useranswerjsonfile"] = "[]";
  item["mediadir"] = 0;
  item["doworkid"] = 0;
  item["checkedresource"] = "0";
  item["ballowmarking"] = "0";
  item["score"] = 1;
  item["bcurrentcheckitem"] = 1;
  Json::Value list(Json::arrayValue);
  list.append(item);
  return list;
}

// The button may go with its row while the preview's service call lets
// messages through; it is touched again only when it is still there.
class ButtonDisabledWhile {
 public:
  explicit ButtonDisabledWhile(CButtonUI* button) : button_(button) {
    if (!button_) return;
    // The destroy handler nulls button_, so the destructor neither unhooks nor re-enables a button
    // that is gone.
    button_->OnDestroy += CEventSource::Delegate{this, [this](void*) {
                                                   button_ = nullptr;
                                                   return true;
                                                 }};
    button_->SetEnabled(false);
  }
  ~ButtonDisabledWhile() {
    if (!button_) return;
    button_->OnDestroy.RemoveOwner(this);
    button_->SetEnabled(true);
  }
  ButtonDisabledWhile(const ButtonDisabledWhile&) = delete;
  ButtonDisabledWhile& operator=(const ButtonDisabledWhile&) = delete;

 private:
  CButtonUI* button_;
};

}  // namespace

std::string ChooserVersionId(const BookResourceRecord& resource) {
  // Example: versionId "0" with parentVersionId "42" gives "42"; any other versionId is used as it
  // is.
  return resource.versionId == "0" ? resource.parentVersionId : resource.versionId;
}

std::string ChooserAddress(const std::string& resourceType, const std::string& authQuery,
                           const std::string& versionId) {
  std::string address = std::string(brand::kToolsWebHost) + "/v1/tools/";
  const resource_kind::Kind& kind = resource_kind::KindOf(resourceType);
  // Preview kinds and unknown types get only the bare tools prefix. Example: the word kind with
  // auth query "q" and version "5" appends "followread_words?q&versionid=5".
  if (kind.chooser == resource_kind::Chooser::kBrowserHost && !kind.pagePath.empty())
    address += FillIn(kind.pagePath, {authQuery, versionId});
  return address;
}

std::string TasklaneCommandText(const std::string& resourceUrl, const std::string& sections,
                                const std::string& settype) {
  // The project name comes from the module controller. settype is "0", "1" or "2" for the browser
  // kinds and empty for the rest.
  return FillIn("resurl=%s sectedsection=%s projname=%s settype=%s",
                {resourceUrl, sections, CProjectModuleController::GetInstance()->projectname, settype});
}

void OpenSectionChooser(const BookResourceRecord& resource, const std::string& resourceType,
                        CButtonUI* disableWhilePreview) {
  // A copy: the record may live in a row list that a message handled during
  // the preview's service call replaces.
  const BookResourceRecord chosen = resource;
  const std::string authQuery = ZWebApiObj::GetInstance()->GetAuthQuery();
  const std::string sections = GetSelectedSections(chosen);
  const std::string versionId = ChooserVersionId(chosen);
  const resource_kind::Kind& kind = resource_kind::KindOf(resourceType);

  // Preview kinds never touch the tasklane host. The button stays disabled through the blocking
  // paper fetch and the preview start.
  if (kind.chooser == resource_kind::Chooser::kPreview) {
    ButtonDisabledWhile disabled(disableWhilePreview);
    StartGradewell(WriteRefAnswerHandoff(versionId, resourceType), 6);
    return;
  }
  StartTasklane(ChooserAddress(resourceType, authQuery, versionId), sections, std::string(kind.settype));
}

std::string GetSelectedSections(const BookResourceRecord& resource) {
  const BookResourceRecord* chosen = HomeworkSelection::Get().FindResource(resource);
  return chosen ? chosen->checkedSections : std::string();
}

std::shared_ptr<win::Process> TasklaneHandle() { return StoredHost(); }

void StartTasklane(const std::string& resourceUrl, const std::string& sections, const std::string& settype) {
  EndTasklane();
  const std::string program = GetAppDirectory() + "/vuRaduviv/tasklane";
  if (!PathFileExist(program)) return;
  win::StartOptions options;
  options.secretCommandText = TasklaneCommandText(resourceUrl, sections, settype);
  auto started = std::make_shared<win::Process>(win::Process::Start({program}, options));
  // A start that fails stores null, so TasklaneHandle then reports no host.
  StoredHost() = started->IsValid() ? std::move(started) : nullptr;
}

void EndTasklane() {
  const std::shared_ptr<win::Process>& host = StoredHost();
  if (!host) return;
  // Ending a host that has quit already is harmless; the wait then returns at
  // once. Meanwhile sends from other programs to our windows are answered.
  host->Terminate(4);
  // The wait ends once the process handle is signalled or kEndWaitMs has passed.
  const int ended = host->WaitFd();
  win::WaitProcessingSends([&] { return host->Wait(0) == WAIT_OBJECT_0; }, kEndWaitMs, &ended, 1);
}

// Also drops the handle, which EndTasklane on its own keeps.
void ForgetTasklaneForTesting() {
  EndTasklane();
  StoredHost() = nullptr;
}

std::string WriteRefAnswerHandoff(const std::string& versionId, const std::string& resourceType) {
  const resource_kind::Kind& kind = resource_kind::KindOf(resourceType);
  // A type without a preview file returns an empty path and fetches nothing.
  if (kind.previewFile.empty()) return {};

  std::string paper;
  // The fetch runs through RunBlocking over the main frame. This is the call during which
  // OpenSectionChooser's record copy and button guard matter.
  ui::RunBlocking(GetMainFrameWindow(), [&] { ZWebApiObj::GetInstance()->GetExaminationData(versionId, paper); });

  const std::string folder = CProjectModuleController::GetInstance()->GetDocumentsProjectPath() + "/";
  CreateDirectories(folder);
  const std::string paperPath = folder + kPaperFileName;
  // Failing writes leave the old files whole; the preview shows what it finds.
  win::WriteFileAtomically(paperPath, paper);
  const std::string path = folder + std::string(kind.previewFile);
  win::WriteFileAtomically(path, webapi::CompactJson(HandoffObject(paperPath)));
  return path;
}

void OnCopyData(const std::optional<BookResourceRecord>& lastOpened, LPARAM copyData) {
  // With no remembered resource, or one no longer in the selection, the copied text is dropped.
  if (!lastOpened) return;
  BookResourceRecord* chosen = HomeworkSelection::Get().FindResource(*lastOpened);
  if (chosen) chosen->checkedSections = win::CopyDataText(copyData);
}

}  // namespace section_chooser
