// `standin-service simulate --data DIR [--count N]`: demo students hand in
// work for published homework they have not finished yet, a few per run (N
// when given), dated now, so that a teacher sees new submissions arrive, the
// new-submission counts grow and the class report counts them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standins/service/standin_store.h"

namespace standin {

// Submissions made per run of the command.
inline constexpr int kSimulatedPerRun = 4;

// Hands in up to `limit` missing items of receivers, newest homework first,
// all dated `now`, in one transaction. The number handed in, or -1 when the
// state could not be written.
int SimulateSubmissions(StandinStore& store, std::int64_t now, int limit);

// The command after the word "simulate": its exit code (0, or 2 with a
// message on stderr).
int RunSimulateCommand(const std::vector<std::string>& args);

}  // namespace standin
