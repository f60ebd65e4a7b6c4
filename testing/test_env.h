// Test environment shared by every test executable: each test process runs
// with HOME, the XDG folders and the runtime folder inside a fresh private
// folder, so tests never touch the developer's own files or each other's.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testenv {

// The private folder of this test process (removed when the process ends).
const std::string& Root();

// Folder of the running test executable, where helper programs built with
// the tests are found.
std::string ExecutableDir();

// Where tests keep pictures for a person to look at after the run:
// $BRELO_TEST_ARTIFACTS/<name>, or beside the test executable when unset;
// the folder is made if missing.
std::string ArtifactPath(const std::string& name);

// A new empty folder under Root().
std::string MakeTempDir(const std::string& prefix = "t");

// Names in a folder, sorted, without "." and ".."; empty when unreadable.
std::vector<std::string> FolderEntries(const std::string& folder);

// Every folder, file and link under root, one a line, sorted: the path, then
// a link's target, or a file's mode, size and a fingerprint of its bytes, or
// a folder's mode; "<root> -" when root does not exist. Equal listings mean
// nothing under root changed.
std::string TreeListing(const std::string& root);

// Whole file content; empty when the file cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Variables for a program of ours that a test starts: under the address
// sanitizer the child's leak report decides its exit code, and the
// suppressions of the libraries' own leaks match only whole allocating
// stacks, so the child unwinds slowly. Empty without the sanitizer.
std::vector<std::pair<std::string, std::string>> ChildSanitizerEnvironment();

}  // namespace testenv
