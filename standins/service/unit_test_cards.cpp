// The demo unit tests' paper and answer cards; see unit_test_cards.h.
#include "standins/service/unit_test_cards.h"

#include <algorithm>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "standins/service/demo_assets.h"

namespace standin {
namespace {

// Question numbering on the paper: 1–20 objective, 21–25 the five blanks, 26–27 subjective, 28 the
// written expression.
constexpr int kObjectiveQuestions = 20;
constexpr int kBlanks = 5;
constexpr int kFirstBlankSid = 21;
constexpr int kFirstSubjectiveSid = 26;
constexpr int kWrittenSid = 28;
constexpr std::size_t kStudentDigits = 9;

// The reference options of an objective question, 1 = A.
std::vector<int> CorrectOptions(int question) {
  // Questions 16–18 have two correct options: 16 gives {1,3} (A,C), 17 gives {2,4}, 18 gives
  // {1,3}. Every other question gets one option, 1 + 3q mod 4; for example, question 2 gives 3
  // (C).
  if (question >= 16 && question <= 18) return {1 + question % 2, 3 + question % 2};
  return {1 + (question * 3) % 4};
}

// Type 0 for questions 19–20, type 2 for the two-option questions 16–18, and type 1 for all
// others.
int QuestionType(int question) { return question >= 19 ? 0 : question >= 16 ? 2 : 1; }

// Two-option questions are worth 3, all others 2, so the twenty objective questions total 3×3 +
// 17×2 = 43.
double QuestionScore(int question) { return question >= 16 && question <= 18 ? 3 : 2; }

// The reference option of a seven-of-five blank, 1 = A .. 7 = G.
int CorrectBlankOption(int blank) { return 1 + (blank * 3) % 7; }

constexpr double kBlankScore = 2;

// Option 1 becomes 'A', 2 becomes 'B' and so on; UnitTestPaper passes one option at a time, so
// question 16 gets the answer list ["A","C"].
std::string Letters(const std::vector<int>& options) {
  std::string letters;
  for (int option : options) letters += static_cast<char>('A' + option - 1);
  return letters;
}

Json::Value Question(const std::string& paperVersionId, int sid, int qtype, double score,
                     const std::vector<std::string>& answers, const char* knowledge) {
  Json::Value question(Json::objectValue);
  question["sid"] = sid;
  question["showId"] = std::to_string(sid);
  question["qtype"] = qtype;
  // qtypes 0, 1, 2 and the blank type 701 count as objective; the subjective 3 and written 6 do
  // not.
  question["isObjective"] = qtype < 3 || qtype == 701 ? 1 : 0;
  question["score"] = score;
  // The same "<paper>-q<sid>" form is built in StoredCardCorrection, so stored corrections line up
  // with the paper's questions.
  question["versionId"] = paperVersionId + "-q" + std::to_string(sid);
  question["knowledgePoints"] = knowledge;
  Json::Value list(Json::arrayValue);
  for (const std::string& answer : answers) list.append(answer);
  question["answer"] = list;
  return question;
}

// How many of twenty students get a question (or blank, by its key) wrong:
// from none to sixteen, different from the question before, so a class's
// error rates make a chart of different bars.
int WrongOfTwenty(int key) { return (key * 7) % 17; }

// Twenty students in a row (by user id) hold every remainder once, so
// exactly WrongOfTwenty(key) of them answer wrong.
bool AnswersRight(std::int64_t userId, int key) {
  // Multiplying by 7, which shares no factor with 20, makes twenty consecutive user ids cover
  // every remainder once; the key shifts which ones fall low. For example, user 1 and key 1 give
  // place (7+3) mod 20 = 10, and WrongOfTwenty(1) = 7, so the answer is right.
  const std::int64_t place = (userId * 7 + key * 3) % 20;
  return place >= WrongOfTwenty(key);
}

}  // namespace

// The paper's version id is the resource's version id with "-card" appended.
std::string UnitTestPaperVersion(const std::string& resourceVersionId) { return resourceVersionId + "-card"; }

// Always the first template (index 0) of the demo card database.
std::string UnitTestCardTypeId() { return demo::CardTemplateId(0); }

Json::Value UnitTestPaper(const std::string& paperVersionId, const std::string& resourceName) {
  Json::Value questions(Json::arrayValue);
  // Each objective question's knowledge point depends only on whether it is among the first ten.
  for (int q = 1; q <= kObjectiveQuestions; ++q) {
    std::vector<std::string> answers;
    for (int option : CorrectOptions(q)) answers.push_back(Letters({option}));
    questions.append(Question(paperVersionId, q, QuestionType(q), QuestionScore(q), answers,
                              q <= 10 ? "词汇" : "语法"));
  }
  // Blank b gets sid 20 + b, type 701, score 2, and its single reference letter.
  for (int b = 1; b <= kBlanks; ++b) {
    questions.append(Question(paperVersionId, kFirstBlankSid + b - 1, 701, kBlankScore,
                              {Letters({CorrectBlankOption(b)})}, "阅读理解"));
  }
  // The two subjective questions, worth 10 each, have type 3; the reference answer strings are
  // stored as given.
  questions.append(Question(paperVersionId, kFirstSubjectiveSid, 3, 10, {"Tom", "Tom's brother"}, "书面表达"));
  questions.append(Question(paperVersionId, kFirstSubjectiveSid + 1, 3, 10, {"at seven"}, "书面表达"));
  questions.append(Question(paperVersionId, kWrittenSid, 6, 20,
                            {"My Family\nThere are four people in my family. My father is a doctor and my mother "
                             "is a teacher. I have a little brother. We often go to the park on Sundays. I love "
                             "my family."},
                            "书面表达"));
  // The total is summed from the questions built above: 43 objective + 10 blanks + 10 + 10 + 20 =
  // 93.
  double total = 0;
  for (const Json::Value& question : questions) total += question["score"].asDouble();
  Json::Value paper(Json::objectValue);
  paper["versionId"] = paperVersionId;
  paper["resourceName"] = resourceName + " 答题卡";
  paper["totalScore"] = total;
  paper["questions"] = questions;
  return paper;
}

// kNone, and any value outside the enum, falls out of the switch to "none".
const char* CardDefectName(CardDefect defect) {
  switch (defect) {
    case CardDefect::kNoNumber:
      return "no-number";
    case CardDefect::kNonMember:
      return "non-member";
    case CardDefect::kUnreadableSideB:
      return "unreadable-b";
    case CardDefect::kNone:
      break;
  }
  return "none";
}

// Inverts CardDefectName by trying each defect's name in turn; an unknown name gives nullopt.
std::optional<CardDefect> CardDefectByName(const std::string& name) {
  for (CardDefect defect :
       {CardDefect::kNone, CardDefect::kNoNumber, CardDefect::kNonMember, CardDefect::kUnreadableSideB}) {
    if (name == CardDefectName(defect)) return defect;
  }
  return std::nullopt;
}

// The sign is dropped, only the last nine digits are kept, and the result is left-padded with
// zeros: 12345 gives "000012345", and 1234567890 gives "234567890".
std::string StudentNumberOf(std::int64_t userId) {
  std::string digits = std::to_string(std::llabs(userId));
  if (digits.size() > kStudentDigits) digits = digits.substr(digits.size() - kStudentDigits);
  return std::string(kStudentDigits - digits.size(), '0') + digits;
}

// Everything is derived from the user id and the fault alone, so side A's request and the truth a
// test checks against always agree.
UnitTestCardTruth CardTruthOf(std::int64_t userId, const CardFault& fault) {
  UnitTestCardTruth truth;
  truth.defect = fault.defect;
  // The answers stay the hand-in's own whatever the fault: only the number
  // or side B is spoilt.
  truth.studentNumber = fault.defect == CardDefect::kNoNumber    ? std::string()
                        : fault.defect == CardDefect::kNonMember ? StudentNumberOf(fault.studentId)
                                                                 : StudentNumberOf(userId);
  // Even ids get a version "1" side A and odd ids get version "3"; multiples of three scan side B
  // first.
  truth.sideBReadable = fault.defect != CardDefect::kUnreadableSideB;
  truth.sideAVersion = userId % 2 == 0 ? "1" : "3";
  truth.sideBFirst = userId % 3 == 0;
  // A wrong answer never equals the reference. A two-option question keeps only its first option,
  // and a single answer moves on one option cyclically (D goes to A), so no points are added for
  // it.
  for (int q = 1; q <= kObjectiveQuestions; ++q) {
    std::vector<int> correct = CorrectOptions(q);
    if (AnswersRight(userId, q)) {
      truth.answers[q] = correct;
      truth.objectiveScore += QuestionScore(q);
    } else {
      // One option short of two, or the next option of a single answer.
      truth.answers[q] = correct.size() > 1 ? std::vector<int>{correct[0]} : std::vector<int>{1 + correct[0] % 4};
    }
  }
  // Only version "3" cards carry the seven-of-five block; its blanks are keyed for AnswersRight by
  // kFirstBlankSid + b, which is 22 to 26.
  if (truth.sideAVersion == "3") {
    for (int b = 1; b <= kBlanks; ++b) {
      const int correct = CorrectBlankOption(b);
      const bool right = AnswersRight(userId, kFirstBlankSid + b);
      // A wrong blank takes the next option cyclically in 1..7, so 7 (G) becomes 1 (A).
      truth.sevenOfFive[b] = {right ? correct : 1 + correct % 7};
      if (right) truth.objectiveScore += kBlankScore;
    }
  }
  return truth;
}

cardgen::CardRequest SideARequest(std::int64_t userId, const CardFault& fault) {
  // The request is built from CardTruthOf, so the drawn bubbles and student number are exactly the
  // truth's.
  const UnitTestCardTruth truth = CardTruthOf(userId, fault);
  cardgen::CardRequest request;
  request.version = truth.sideAVersion;
  // Version "1" cards are family B and version "3" cards family C.
  request.family = truth.sideAVersion == "1" ? "B" : "C";
  request.dpi = 150;
  // The seed depends on the user id and differs between the sides (+17 here, +29 for side B), so
  // each image can be reproduced and the two sides differ.
  request.seed = static_cast<std::uint64_t>(userId) * 7919 + 17;
  request.format = cardgen::ImageFormat::kJpeg;
  request.answerCode = truth.studentNumber;  // empty: every column left blank
  request.answers = truth.answers;
  if (!truth.sevenOfFive.empty()) request.sevenOfFiveAnswers = truth.sevenOfFive;
  // userId % 5 in 0..4 gives a skew of −0.5, −0.25, 0, 0.25 or 0.5 degrees.
  request.degrade.skewDegrees = static_cast<double>(userId % 5) / 4.0 - 0.5;
  request.degrade.noiseSigma = 2;
  return request;
}

cardgen::CardRequest SideBRequest(std::int64_t userId) {
  cardgen::CardRequest request;
  request.version = "2";
  request.dpi = 150;
  request.seed = static_cast<std::uint64_t>(userId) * 7919 + 29;
  request.format = cardgen::ImageFormat::kJpeg;
  // userId % 3 in 0..2 gives a skew of −0.25, 0 or 0.25 degrees.
  request.degrade.skewDegrees = static_cast<double>(userId % 3) / 4.0 - 0.25;
  request.degrade.noiseSigma = 2;
  return request;
}

std::string BlankScanJpeg(int width, int height, std::uint64_t seed) {
  // Clamping to 1 keeps a zero or negative size from producing an empty matrix, which could not be
  // encoded.
  cv::Mat sheet(std::max(height, 1), std::max(width, 1), CV_8UC1);
  cv::RNG random(seed);
  // A greyscale sheet with normal noise of mean 232 and sigma 2; a fixed seed reproduces the same
  // pixels, and so the same JPEG bytes.
  random.fill(sheet, cv::RNG::NORMAL, cv::Scalar(232), cv::Scalar(2));
  std::vector<uchar> bytes;
  // When encoding fails the result is an empty string rather than partial bytes.
  if (!cv::imencode(".jpg", sheet, bytes, {cv::IMWRITE_JPEG_QUALITY, 90})) return {};
  return std::string(bytes.begin(), bytes.end());
}

std::string DoodleUrl(const std::string& doWorkId) {
  return std::string("http://download.brelo.example") + kDoodlePrefix + doWorkId + ".png";
}

Json::Value StoredCardCorrection(const std::string& paperVersionId, const std::string& doWorkId,
                                 std::int64_t userId) {
  struct Marked {
    int sid;
    double score;
    int assess;
  };
  // The written score runs from 12 to 20 according to userId % 9.
  const double written = 12 + static_cast<double>(userId % 9);
  // Sid 26 always earns its full 10 with assess 1; sid 27 earns 4.5 for even ids and 0 for odd
  // ones, with assess 2.
  const Marked marked[] = {{kFirstSubjectiveSid, 10, 1},
                           {kFirstSubjectiveSid + 1, userId % 2 == 0 ? 4.5 : 0, 2},
                           {kWrittenSid, written, 1}};
  Json::Value contents(Json::arrayValue);
  for (const Marked& m : marked) {
    Json::Value entry(Json::objectValue);
    entry["sid"] = m.sid;
    entry["showId"] = std::to_string(m.sid);
    entry["versionId"] = paperVersionId + "-q" + std::to_string(m.sid);
    entry["score"] = m.score;
    entry["assess"] = m.assess;
    entry["userAnswer"] = "";
    // Only the written expression's entry names a doodle; the others carry an empty URL.
    entry["doodleUrl"] = m.sid == kWrittenSid ? DoodleUrl(doWorkId) : "";
    contents.append(entry);
  }
  return contents;
}

Json::Value CardTruthJson(const UnitTestCardTruth& truth) {
  // Turns a number-to-options map into a JSON object keyed by the decimal number, each holding its
  // option array.
  auto marks = [](const std::map<int, std::vector<int>>& map) {
    Json::Value out(Json::objectValue);
    for (const auto& [key, options] : map) {
      Json::Value list(Json::arrayValue);
      for (int option : options) list.append(option);
      out[std::to_string(key)] = list;
    }
    return out;
  };
  Json::Value json(Json::objectValue);
  json["studentNumber"] = truth.studentNumber;
  json["sideAVersion"] = truth.sideAVersion;
  json["sideBFirst"] = truth.sideBFirst;
  json["answers"] = marks(truth.answers);
  json["sevenOfFive"] = marks(truth.sevenOfFive);
  json["objectiveScore"] = truth.objectiveScore;
  // The defect is written by name, so CardDefectByName can read it back.
  json["defect"] = CardDefectName(truth.defect);
  json["sideBReadable"] = truth.sideBReadable;
  return json;
}

}  // namespace standin
