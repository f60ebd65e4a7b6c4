// Relaunching from the work folder; see relaunch.h.
#include "setup/update/relaunch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/win/process.h"
#include "setup/update/update_paths.h"
#include "shell/helpers_path.h"

namespace update {

namespace {

// Takes everything after the last '/'. With no slash, npos + 1 wraps to 0, so the whole text comes
// back: "/opt/Brelo/update" gives "update" and "update" gives "update".
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Returns empty when there is no slash, so "/update" gives "" and "/w/update" gives "/w".
// RelaunchInto compares this text with the work folder as given.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// realpath with a null buffer allocates the result, which is freed here. A path that cannot be
// resolved, such as a missing folder, yields empty, and callers treat empty as failure.
std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string result = resolved;
  std::free(resolved);
  return result;
}

// The source copied to a new temporary file in folder, mode 0700; its
// path, or empty when anything failed (nothing left behind).
std::string CopyToTemporary(const std::string& source, const std::string& folder) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return {};
  // mkostemp fills the XXXXXX in place, so on success pattern names the created file, a hidden one
  // beside its final name, such as "/w/.update.a1B2c3".
  std::string pattern = folder + "/." + BaseName(source) + ".XXXXXX";
  int out = mkostemp(pattern.data(), O_CLOEXEC);
  if (out < 0) {
    close(in);
    return {};
  }
  // Short-circuit order: no copy if fchmod fails. The fsync puts the bytes on disk before the
  // rename gives the file its final name.
  bool ok = fchmod(out, 0700) == 0 && CopyFileContent(in, out) && fsync(out) == 0;
  close(in);
  // A failing close also counts as a failed copy.
  if (close(out) != 0) ok = false;
  if (!ok) {
    unlink(pattern.c_str());
    return {};
  }
  return pattern;
}

}  // namespace

std::vector<std::string> BreloLibrariesInMaps(std::string_view maps) {
  std::vector<std::string> found;
  std::size_t start = 0;
  // A last line without '\n' is still read, because end falls back to the text's size.
  while (start < maps.size()) {
    std::size_t end = maps.find('\n', start);
    if (end == std::string_view::npos) end = maps.size();
    std::string_view line = maps.substr(start, end - start);
    start = end + 1;
    // The path is the last field and the only one that starts with '/'.
    std::size_t slash = line.find('/');
    // Mappings without a path, such as the heap or anonymous ones, are skipped.
    if (slash == std::string_view::npos) continue;
    std::string path(line.substr(slash));
    std::string name = BaseName(path);
    // A mapping of a deleted file ends in " (deleted)" and so fails the ".so" test. For example,
    // "... 08:01 123 /opt/Brelo/libbrelo_x.so" gives "/opt/Brelo/libbrelo_x.so".
    if (name.rfind("libbrelo_", 0) != 0 || name.size() < 3 || name.compare(name.size() - 3, 3, ".so") != 0)
      continue;
    bool seen = false;
    // Each library usually appears on several lines, one per segment, so repeats are dropped here.
    for (const std::string& known : found) seen = seen || known == path;
    if (!seen) found.push_back(path);
  }
  return found;
}

Relaunch RelaunchInto(const std::string& workFolder, const std::string& program,
                      const std::vector<std::string>& libraries) {
  if (workFolder.empty() || program.empty()) return Relaunch::kNotDone;
  // The copy itself, started in the work folder, returns here and so goes on to its window. The
  // strings are compared as text, which is why RelaunchFromTemp resolves both sides first.
  if (FolderOf(program) == workFolder) return Relaunch::kAlreadyThere;

  // The program stands at index 0, so the reverse loop below renames it last.
  std::vector<std::string> sources{program};
  sources.insert(sources.end(), libraries.begin(), libraries.end());
  std::vector<std::pair<std::string, std::string>> staged;  // temporary, final
  bool ok = true;
  for (const std::string& source : sources) {
    std::string temporary = CopyToTemporary(source, workFolder);
    if (temporary.empty()) {
      std::fprintf(stderr, "update: %s cannot be copied to %s\n", source.c_str(), workFolder.c_str());
      ok = false;
      break;
    }
    staged.emplace_back(temporary, workFolder + "/" + BaseName(source));
  }
  // Libraries first, the program last: a copy that can start finds its
  // libraries in place.
  for (std::size_t i = staged.size(); ok && i-- > 0;) {
    if (rename(staged[i].first.c_str(), staged[i].second.c_str()) != 0) ok = false;
  }
  if (!ok) {
    for (const auto& [temporary, final] : staged) unlink(temporary.c_str());
    return Relaunch::kNotDone;
  }

  win::StartOptions options;
  options.workingFolder = workFolder;
  // If the start fails, the renamed files stay in the work folder, and a later run replaces them
  // by rename.
  win::Process copy = win::Process::Start({workFolder + "/" + BaseName(program)}, options);
  if (!copy.IsValid()) {
    std::fprintf(stderr, "update: the copy in %s cannot be started (errno %d)\n", workFolder.c_str(), copy.Error());
    return Relaunch::kNotDone;
  }
  return Relaunch::kStarted;
}

Relaunch RelaunchFromTemp() {
  const std::string workFolder = GetUpdateWorkFolder();
  if (workFolder.empty()) {
    std::fprintf(stderr, "update: no private work folder; running from the program's own folder\n");
    return Relaunch::kNotDone;
  }
  // Compared as the kernel names the running file: without links.
  const std::string folder = RealPath(workFolder);
  const std::string program = RealPath("/proc/self/exe");
  if (folder.empty() || program.empty()) return Relaunch::kNotDone;
  // If maps cannot be read, the text is empty and only the program is copied.
  std::ifstream in("/proc/self/maps");
  std::ostringstream maps;
  maps << in.rdbuf();
  return RelaunchInto(folder, program, BreloLibrariesInMaps(maps.str()));
}

}  // namespace update
