// The kinds of resource the wizard knows, by their resourceType text: what
// the select button of a resource row says, which reading types a
// follow-reading row offers, and how the section chooser opens for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace resource_kind {

inline constexpr char kWords[] = "a7527f97-14e6-44ef-bf73-3039033f128e";
inline constexpr char kParagraphs[] = "992a5055-e9d0-453f-ab40-666b4d7030bb";
inline constexpr char kBigQuestions[] = "fcfd6131-cdb6-4eb8-9cb9-031f710a8f15";
inline constexpr char kVideoExplanation[] = "eb5d05a2-d604-4879-8f9a-be5a45ae414e";
inline constexpr char kOnlineAnswer[] = "c458a8d4-e3ca-403c-b6b2-ae166e955590";

enum class Chooser { kBrowserHost, kPreview };

struct Kind {
  std::string_view buttonText;                   // empty for an unknown kind
  std::vector<std::string_view> readingTypes;    // what the reading-type combo offers
  Chooser chooser = Chooser::kBrowserHost;
  std::string_view pagePath;                     // "followread_words?%s&versionid=%s"; empty: none
  std::string_view settype;                      // "0", "1", "2"; empty for the others
  std::string_view previewFile;                  // the hand-off file of a preview kind
};

// The kind of a resourceType; an unknown text gives the browser host with
// nothing appended to the tools address.
const Kind& KindOf(std::string_view resourceType);

// The reading type a combo text stands for by its last two characters
// ("跟读" 1, "通读" 2, "背诵" 3); 0 for any other text.
std::int32_t SpeekingTypeOf(std::string_view comboText);

// The modules the wizard shows: follow-reading, listening-and-speaking,
// video explanation and online answer.
bool IsShownModule(std::int32_t moduleId);

inline constexpr std::int32_t kFollowReadModule = 10;

}  // namespace resource_kind
