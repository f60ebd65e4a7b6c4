// The common core of the learning operations.
#include "vezezevora/learn_template.h"

#include <exception>
#include <string>

#include "vezezevora/card_database.h"
#include "vezezevora/card_download.h"
#include "vezezevora/card_image.h"
#include "vezezevora/card_template.h"
#include "vezezevora/layout/template_learning.h"
#include "vezezevora/recognition_context.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/result_json.h"
#include "vezezevora/vezezevora_h.h"

namespace {

// Stores the learnt template under the digest of the image file at path.
int StoreLearntTemplate(const std::string& dbPath, const std::string& path, const CardTemplate& cardTemplate) {
  const std::string json = MakeTemplateJson(cardTemplate);
  const std::string id = FileMd5Hex(path);
  const std::string db = GetCardDbPath(dbPath.c_str());
  // A template that was not stored must not be reported as learnt and saved.
  return SaveTemplateJson(db, id, json) == kResultOk ? kResultOk : kResultFailed;
}

}  // namespace

int LearnTemplateFile(const CVezezeVoraH& object, const char* blankImage, CardTemplate& cardTemplate, bool save) {
  int result = kResultFailed;
  RecognitionContext context;
  try {
    // A fetched file lives in a private folder that goes with `local`, so
    // it stays in scope until the digest below has read the file.
    const LocalCardImage local(blankImage, context);
    context.image = LoadCardImage(local.path());
    if (!context.image.empty()) result = AnalyzeBlankCard(context.image, cardTemplate);
    context.image.release();
    // Only a learnt template is stored: the empty one under this image's
    // digest would be served by QueryCard and taken for a card without
    // questions. A failure leaves no database file behind either.
    if (save && result == kResultOk) result = StoreLearntTemplate(object.dbPath(), local.path(), cardTemplate);
  } catch (const std::exception&) {
    result = kResultFailed;
  } catch (...) {
    result = kResultOtherException;  // TextException of the digest among them
  }
  return result;
}
