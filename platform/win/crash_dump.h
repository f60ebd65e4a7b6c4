// Crash dumps: when the program dies of a fatal signal, a text dump with the
// signal, the fault address, the stack and the memory map is written to
// "<folder>/<prefix>YYYYMMDD_hhmmss.dmp" (local time), and the process then
// still dies of that signal. The handler uses async-signal-safe calls only;
// everything it needs is prepared when it is installed.
#pragma once

#include <ctime>
#include <string>

namespace win {

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT and
// gives the calling thread an alternate signal stack, so that a stack
// overflow still writes a dump. The folder and its missing parents are made
// now (0700); the UTC offset of local time is taken now too (a later change
// of daylight-saving time is not followed). False, with nothing installed,
// when the folder cannot be made or the prefix holds a '/'. A dump file that
// cannot be created at crash time is silently skipped.
bool InstallCrashDumpHandler(const std::string& folder, const std::string& prefix);

// Gives the calling thread an alternate signal stack of its own (kept until
// the thread ends). Threads other than the installing one call this when
// they start, or a stack overflow on them dies without a dump.
bool PrepareThreadForCrashDump();

// "<prefix>YYYYMMDD_hhmmss.dmp" for the moment utc seen utcOffsetSeconds east
// of UTC, formatted as the handler does it, without the C library's time
// functions.
std::string CrashDumpFileName(const std::string& prefix, std::time_t utc, long utcOffsetSeconds);

}  // namespace win
