/*
 * Maps a resourceType identifier to a fixed table entry that says how its chooser opens. It also
 * answers two small questions: which reading type a combo text ends with, and whether a module id
 * is one of the four the wizard shows.
 */
#include "assign/resource_kinds.h"

namespace resource_kind {

namespace {

// The word, paragraph and big-question kinds open in the browser host. Their page paths take the
// auth query and then the version id, and their settype goes into the tasklane command text.
const Kind kWordsKind{"选择单词", {"单词跟读", "单词通读"}, Chooser::kBrowserHost,
                      "followread_words?%s&versionid=%s", "0", {}};
const Kind kParagraphsKind{"选择段落", {"逐句跟读", "独立通读", "选段背诵"}, Chooser::kBrowserHost,
                           "followread_text_paragraph?%s&versionid=%s", "1", {}};
const Kind kBigQuestionsKind{"选择大题", {"", ""}, Chooser::kBrowserHost,
                             "listen_speak_examination?%s&versionid=%s", "2", {}};
// Preview kinds have no page path or settype. previewFile names the hand-off file written beside
// the fetched paper.
const Kind kVideoKind{"预览", {"", ""}, Chooser::kPreview, {}, {}, "reVideoExplanation.json"};
const Kind kOnlineAnswerKind{"预览", {"", ""}, Chooser::kPreview, {}, {}, "reOnlineAnswer.json"};
const Kind kUnknownKind{{}, {"", ""}, Chooser::kBrowserHost, {}, {}, {}};

}  // namespace

const Kind& KindOf(std::string_view resourceType) {
  if (resourceType == kWords) return kWordsKind;
  if (resourceType == kParagraphs) return kParagraphsKind;
  if (resourceType == kBigQuestions) return kBigQuestionsKind;
  if (resourceType == kVideoExplanation) return kVideoKind;
  if (resourceType == kOnlineAnswer) return kOnlineAnswerKind;
  return kUnknownKind;
}

std::int32_t SpeekingTypeOf(std::string_view comboText) {
  // Each Chinese character is three bytes in UTF-8.
  if (comboText.size() < 6) return 0;
  const std::string_view tail = comboText.substr(comboText.size() - 6);
  if (tail == "跟读") return 1;
  if (tail == "通读") return 2;
  if (tail == "背诵") return 3;
  return 0;
}

bool IsShownModule(std::int32_t moduleId) {
  return moduleId == 10 || moduleId == 15 || moduleId == 123 || moduleId == 124;
}

}  // namespace resource_kind
