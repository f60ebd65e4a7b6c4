// The demo unit tests on printed answer cards: the paper every unit test of
// a chapter resource draws on, and the two scanned sides of a student's
// card. The paper has twenty objective questions (numbers 1 to 20: single
// answers, three with two correct options, two of type 0), a seven-choose-
// five task (five blanks), two subjective questions and a written
// expression; its card type is a template of the demo card database, whose
// two answer lines match the subjective questions.
//
// A student's answers follow from the user id, so a test can tell what the
// reading of the cards must give (UnitTestCardTruth). Of any twenty students
// with consecutive user ids the same number answer a question (or a blank)
// wrong, from none (question 17) to sixteen (question 12), so each question
// of a class has an error rate of its own. Side A carries the
// student number and the bubbles: a version "1" card (family B, questions by
// number) for even user ids, a version "3" card (family C, by question type,
// with the seven-of-five block) for odd ones. Side B is a version "2" card
// with handwriting in its two written-answer areas, which the reader cuts
// out. Every third student scanned side B first.
//
// A test may make a hand-in's card defective (CardFault): the answer-code
// grid left blank, the number of a student who is not in the class, or a
// side B scanned blank, so that no reader finds its written-answer areas.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vezezevora/tests/cardgen/card_generator.h"

namespace standin {

// The paper's version id for a chapter resource's version id.
std::string UnitTestPaperVersion(const std::string& resourceVersionId);

// The paper as the papers table keeps it (questions with "sid", "showId",
// "qtype", "isObjective", "score", "answer", "versionId", "knowledgePoints").
Json::Value UnitTestPaper(const std::string& paperVersionId, const std::string& resourceName);

// The card type id the reference answers name: the demo template's id.
std::string UnitTestCardTypeId();

// How a hand-in's card is spoilt, if at all.
enum class CardDefect { kNone, kNoNumber, kNonMember, kUnreadableSideB };

// "none", "no-number", "non-member", "unreadable-b".
const char* CardDefectName(CardDefect defect);
std::optional<CardDefect> CardDefectByName(const std::string& name);

struct CardFault {
  CardDefect defect = CardDefect::kNone;
  // kNonMember: the student whose number the grid holds instead.
  std::int64_t studentId = 0;
};

// What the student marked and where each side lies in the package.
struct UnitTestCardTruth {
  std::string studentNumber;  // nine digits, as the answer-code grid holds them; empty when left blank
  std::string sideAVersion;   // "1" or "3"
  bool sideBFirst = false;    // the written-answer side is the first image
  // Question number -> marked options (1 = A ...), for the twenty questions.
  std::map<int, std::vector<int>> answers;
  // Blank 1..5 -> marked option (1..7); empty on a version "1" card.
  std::map<int, std::vector<int>> sevenOfFive;
  // The score the objective part earns against the paper: a question or
  // blank whose marked options are exactly its reference answers scores in
  // full; a version "1" card has no seven-of-five rows to score.
  double objectiveScore = 0;
  CardDefect defect = CardDefect::kNone;
  bool sideBReadable = true;  // false: side B is a blank scan
};

// The nine digits of a student number for a user id.
std::string StudentNumberOf(std::int64_t userId);

UnitTestCardTruth CardTruthOf(std::int64_t userId, const CardFault& fault = {});

// The address of the doodle a stored card correction names, on the
// download host: "/doodle/<do-work id>.png".
inline constexpr char kDoodlePrefix[] = "/doodle/";
std::string DoodleUrl(const std::string& doWorkId);

// A teacher's stored correction of the card's subjective questions and
// written expression ("sid", "score", "assess", "doodleUrl", "versionId",
// "userAnswer", "showId" each), for the paper's version; the written
// expression's entry names the doodle. Scores follow from the user id.
Json::Value StoredCardCorrection(const std::string& paperVersionId, const std::string& doWorkId,
                                 std::int64_t userId);

// The generator's requests for side A and side B of the student's card.
cardgen::CardRequest SideARequest(std::int64_t userId, const CardFault& fault = {});
cardgen::CardRequest SideBRequest(std::int64_t userId);

// A blank sheet scanned as side B is: paper grey with the scanner's noise,
// JPEG bytes of the size given, the same for the same seed.
std::string BlankScanJpeg(int width, int height, std::uint64_t seed);

// The truth as JSON for tests of other folders: "studentNumber",
// "sideAVersion", "sideBFirst", "answers" {"<question>": [options]},
// "sevenOfFive" {"<blank>": [options]}, "objectiveScore", "defect" (a
// CardDefectName), "sideBReadable".
Json::Value CardTruthJson(const UnitTestCardTruth& truth);

}  // namespace standin
