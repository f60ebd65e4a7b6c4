// What gradewell reads from outside: the check file the teacher program
// writes for one hand-off (one entry per student of the page), each
// student's answer file from the package, and the reference file naming
// its media. Everything here is pure and takes bytes, so it is tested as
// tables and fuzzed; reading files and showing them is elsewhere.
//
// Readers answer false with a Chinese reason for the teacher in `error`
// and leave their output empty; they never throw.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gradewell {

// Work types the check files carry.
inline constexpr int kModuleListenSpeak = 15;
inline constexpr int kModuleVideoExplain = 123;
inline constexpr int kModuleOnlineAnswer = 124;

// One student of the hand-off.
struct CheckEntry {
  std::int64_t userId = 0;
  std::string userName;
  std::string refAnswerFile;
  std::string userAnswerFile;
  std::string mediaDir;
  std::string doWorkId;
  std::string checkedResource;
  std::string resourceName;
  std::string score;  // as the teacher program wrote it ("12.50", "70")
  bool allowMarking = false;
  bool current = false;
};

bool ParseCheckFile(std::string_view bytes, std::vector<CheckEntry>& entries, std::string& error);

// One answer of an item: a written or spoken answer (listening-speaking,
// online answer) or a word read aloud (follow-read).
struct AnswerPart {
  std::string content;
  int answerType = 0;
  int assess = 0;
  double score = 0;
  bool scored = false;  // the part has a score of its own (online answers)
  std::string word;
  std::string audioUrl;
};

struct LearnRecord {
  int count = 0;
  int type = 0;
};

// One item of a student's answer file, keyed by its version id.
struct AnswerItem {
  std::string versionId;
  double score = 0;
  int assess = 0;
  std::vector<AnswerPart> answers;
  // Video explanation.
  bool video = false;
  int masteredStatus = 0;
  int learnCount = 0;
  std::vector<LearnRecord> learnRecords;
};

// The package's array, or the text the teacher program writes back after
// marking: the same array (or "null" for none) followed by four NUL bytes.
// An item whose version id came before is dropped, as the teacher program
// keeps the first.
bool ParseAnswerFile(std::string_view bytes, std::vector<AnswerItem>& items, std::string& error);

// The reference answers of a work: readable lines for the teacher, the
// media it names, and what belongs to each item by version id.
struct ReferencePart {
  std::vector<std::string> lines;
  std::vector<std::string> media;
};
struct ReferenceInfo {
  ReferencePart whole;
  std::map<std::string, ReferencePart> byVersion;
};

bool ParseReferenceFile(std::string_view bytes, ReferenceInfo& info, std::string& error);

// Media addresses of a JSON text, each once in the order met: every
// non-empty "file_url" value and every text value that is an http, https
// or file address.
std::vector<std::string> CollectMediaAddresses(std::string_view bytes);

// The local file an address or an answer's recording names, or empty when
// it names none that may be read: "file://" addresses give their path,
// relative names are taken inside mediaDir ("\" read as "/"); names that
// climb out with ".." and web addresses give empty.
std::string LocalMediaPath(const std::string& address, const std::string& mediaDir);

// Whether a name looks like a sound file gradewell can play.
bool IsSoundFile(const std::string& name);

// The work type of a hand-off from its check file's name, 0 when unknown.
int ModuleOfCheckFileName(const std::string& path);
// "moduleId" of a package head ("main.json"), 0 when missing or unreadable.
int ModuleOfPackageHead(std::string_view bytes);

// A score typed by the teacher: a decimal number from 0 to 1000 with at
// most two decimals. False for anything else.
bool ParseScoreText(const std::string& text, double& score);
// A score as the answer record carries it: shortest form, at most two
// decimals ("3.5", "3", "0.25").
std::string FormatScore(double score);

// The answer record the teacher program applies:
// "userid&assess&score&&&versionId&moduleId&doworkid". Empty when a field
// would break the record (an "&" or "|" inside, or an empty id).
std::string MakeAnswerRecord(std::int64_t userId, int assess, double score, const std::string& versionId,
                             int moduleId, const std::string& doWorkId);
// The batch notice: "userid&score" pairs joined by "|", never empty for a
// non-empty list of students.
std::string MakeBatchNotice(const std::vector<std::pair<std::int64_t, double>>& totals);

}  // namespace gradewell
