// The correction of one student's unit test written on a printed answer card
// (module 5). The package's scans are read by the answer-card library: the
// side whose version mark reads 1 or 3 gives the student number and the
// objective bubbles, a written-answer side gives two crops that become
// "B.jpg" and "C.jpg" (at most 800 px wide) in the student work folder. The
// objective questions are scored against the paper's reference answers
// (cache first, then the service), the subjective and written-expression
// questions are listed for the marking pages, the corrections the service
// already holds are merged, and what was recognised is kept in
// "VezezeVora.ac", so a later pass scores it again without the library.
//
// Results are the codes of correct/correct_codes.h with Chinese log lines in
// UserLog(); nothing throws and no window is shown. Runs on a correction
// pool thread or on the caller's thread when re-correcting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "correct/correct_context.h"
#include "correct/marksight_library.h"
#include "vezezevora/card_result_record.h"
#include "vezezevora/vezezevora_i.h"

struct CardProgressRecord;
struct DoWorkRecord;
struct UnitTestCorrectResult;
struct UnitTestPackage;

inline constexpr char kCardProgressFileName[] = "VezezeVora.ac";
inline constexpr char kCropBFileName[] = "B.jpg";
inline constexpr char kCropCFileName[] = "C.jpg";
// Picture C is shown beside the marking controls; wider crops are scaled.
inline constexpr int kCropCMaxWidth = 800;

// Installs where the correction gets its recognition objects (an empty
// create restores the library's, correct/marksight_library.h) and returns
// the one it replaces.
CardRecognizerFactory SetCardRecognizerFactory(CardRecognizerFactory factory);

// The whole correction for the context's teacher: the work folder and
// drawings are the teacher's, the exam rows go to its answer-item database,
// and offline neither the exam nor the service's corrections are asked for;
// 0 to 7 (correct/correct_codes.h).
int CorrectUnitTest(DoWorkRecord* record, const CorrectContext& context);

// Reads the package's first two scans into cardRecord and record's unit-test
// result (A side, other scan, pictures B and C, nUserId from the answer
// code). version gets the A side's card version when one was read. 0 when
// it ran, 5 when no recognition object was obtained.
int RecognizeCardImages(CardResultRecord& cardRecord, DoWorkRecord& record, const UnitTestPackage& package,
                        const std::string& workFolder, int& version);

// Scores the stored recognition of progress again; 1, or 0 when the
// reference answers were not available (nothing scored then).
int ScoreObjectiveByCardRecord(const CardProgressRecord& progress, DoWorkRecord& record,
                               const CorrectContext& context);

// For a checked submission (nWorkStatus 4) whose service corrections were
// not merged yet: the scores and assessments of the subjective questions
// and of the written expression, with the teacher's drawing downloaded.
void ApplyServerCardCorrections(std::int32_t teacherId, DoWorkRecord& record);

// The teacher's drawing over picture C as "Doodle.png" in the student work
// folder, downloaded unless it is there already; empty on failure.
std::string DownloadDoodleImage(std::int32_t teacherId, DoWorkRecord& record, const std::string& url);

// 1 when the A image exists with non-zero size and the reference answers
// hold at least one question, else 0.
int IsCardFileValid(const UnitTestCorrectResult& result);

// The student number in a card's answer code: leading and trailing "-"
// dropped; 0 when a "-" remains inside, no digit leads, or the number does
// not fit 32 bits.
std::int32_t StudentNumberFromAnswerCode(const std::string& answerCode);

// Puts a crop into place as picture C (atomically): scaled to
// kCropCMaxWidth wide and (height * 800) / width high as JPEG when wider,
// else moved as it is. The crop is removed once C is in place; false, with
// the crop kept, when C could not be written. Without the picture C module
// (picture_c_library.h) the crop is moved as it is and the reason logged.
bool StoreCropAsPictureC(const std::string& cropPath, const std::string& targetPath);
