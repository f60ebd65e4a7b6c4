// Starting the programs that run beside the main program (the browser host,
// the outside correcting program), the score message to the correcting
// program's window, and the named mutexes of the single instance and the
// signed-in accounts.
#pragma once

#include <optional>
#include <string>

#include "platform/win/named_mutex.h"
#include "platform/win/process.h"
#include "platform/win/types.h"

// The message that gives the correcting program one student's score.
inline constexpr UINT kGradewellScoreMessage = 0x2B2D;

// Starts a program from a Windows-style command text. The previous process
// in `process` is not touched; the caller ends it first when it must.
bool RunProcess(const std::string& commandText, win::Process& process);

// Ends the correcting program started before (with exit code 4, through its
// pidfd, so never a reused pid), then starts "<program folder>/vuRaduviv/
// gradewell" with the words "paramfile=<path>", "projname=<project>" and
// "correcttype=<n>", each its own argument so blanks in the path survive.
// Nothing happens when the program file is missing.
void StartGradewell(const std::string& paramFilePath, long correctType);
// The kept correcting program (invalid before the first start).
win::Process& GradewellProcess();

// How long a score waits for the correcting program's answer.
inline constexpr UINT kGradewellScoreTimeoutMs = 2000;

// Sends the score times 1000, rounded to nearest, to the correcting
// program's window ("pelioVestraBrowser<project>", titled "批改作业") and
// waits for its answer, at most kGradewellScoreTimeoutMs. Nothing happens
// without such a window, or for a score ScoreToMessageValue refuses.
void SendScoreToGradewell(std::uint32_t id, float score);
// The lParam that carries a score: score × 1000 in double, rounded; none
// for a score that is not finite or whose product LPARAM cannot hold.
std::optional<LPARAM> ScoreToMessageValue(float score);

// Creates the named mutex `name` owned by the caller and keeps it in slot.
// False when the name existed already (another holder) or could not be made;
// the slot is then empty.
bool CreateSingleMutex(const std::string& name, win::NamedMutex& slot);
// Closes the mutex in the slot; false when the slot was empty.
bool CloseMutexHandle(win::NamedMutex& slot);
