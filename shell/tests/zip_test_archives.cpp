// Test archives and disk inspection for the archive reader's tests.
#include "shell/tests/zip_test_archives.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace ziptest {

namespace fs = std::filesystem;

namespace {

// Two lowercase hex digits per byte, high nibble first: byte 0x3a gives "3a".
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Optional fields are written only when set (mode at least 0, nameBytes non-empty, utf8Flag at
// least 0), so a recipe that leaves them at their defaults sends no key for them.
std::string EntryJson(const Entry& e) {
  std::string json = "{\"name\":" + JsonText(e.name) + ",\"data_hex\":\"" + Hex(e.data) + "\"" +
                     ",\"repeat\":" + std::to_string(e.repeat) +
                     ",\"method\":" + (e.stored ? "\"stored\"" : "\"deflated\"") +
                     ",\"encoding\":" + (e.gbk ? "\"gbk\"" : "\"utf8\"") + ",\"dir\":" + (e.dir ? "true" : "false");
  if (e.mode >= 0) json += ",\"mode\":" + std::to_string(e.mode);
  if (!e.nameBytes.empty()) json += ",\"name_hex\":\"" + Hex(e.nameBytes) + "\"";
  if (e.utf8Flag >= 0) json += std::string(",\"utf8_flag\":") + (e.utf8Flag ? "true" : "false");
  return json + "}";
}

std::string RecipeJson(const Recipe& recipe) {
  std::string json = "{\"entries\":[";
  // Commas go between entries only, never before the first.
  for (std::size_t i = 0; i < recipe.entries.size(); ++i) json += (i ? "," : "") + EntryJson(recipe.entries[i]);
  json += "],\"prefix_hex\":\"" + Hex(recipe.prefix) + "\",\"comment\":" + JsonText(recipe.comment) +
          ",\"trailing\":" + std::to_string(recipe.trailing) + ",\"streamed\":" + (recipe.streamed ? "true" : "false") +
          ",\"corrupt\":[";
  for (std::size_t i = 0; i < recipe.corrupt.size(); ++i) {
    const Change& c = recipe.corrupt[i];
    json += std::string(i ? "," : "") + "{\"kind\":" + JsonText(c.kind) + ",\"entry\":" + std::to_string(c.entry) +
            ",\"value\":" + std::to_string(c.value) + "}";
  }
  return json + "]}";
}

}  // namespace

Recipe Of(std::vector<Entry> entries, std::vector<Change> corrupt) {
  Recipe recipe;
  recipe.entries = std::move(entries);
  recipe.corrupt = std::move(corrupt);
  return recipe;
}

// Each With method copies the recipe and changes one field, leaving the original as it was, so
// calls can be chained.
Recipe Recipe::WithPrefix(std::string bytes) const {
  Recipe recipe = *this;
  recipe.prefix = std::move(bytes);
  return recipe;
}

Recipe Recipe::WithComment(std::string text) const {
  Recipe recipe = *this;
  recipe.comment = std::move(text);
  return recipe;
}

Recipe Recipe::WithTrailing(std::size_t count) const {
  Recipe recipe = *this;
  recipe.trailing = count;
  return recipe;
}

Recipe Recipe::Streamed() const {
  Recipe recipe = *this;
  recipe.streamed = true;
  return recipe;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& cwd) {
  std::vector<char*> args;
  // execv wants non-const char*; the strings in argv outlive the exec, and the array must end with
  // nullptr.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // In the child, 126 reports a failed chdir and 127 a failed exec; execv does not search PATH,
    // so argv[0] must be a full path.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  // A failed wait or a child ended by a signal gives -1, the same as a failed fork.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool MakeArchive(const Recipe& recipe, const std::string& path) {
  std::string recipePath = path + ".json";
  // The recipe reaches the script as a JSON file beside the target, removed once the script has
  // run.
  testenv::WriteFile(recipePath, RecipeJson(recipe));
  int rc = RunProgram({"/usr/bin/python3", testenv::SourcePath(ZIP_FIXTURE_SCRIPT), recipePath, path});
  fs::remove(recipePath);
  if (rc != 0) ADD_FAILURE() << "zip_fixture.py failed with " << rc;
  return rc == 0;
}

std::string MakeArchive(const Recipe& recipe) {
  std::string path = testenv::MakeTempDir("archive") + "/test.zip";
  // The result is ignored because a failure has already been added; the path is returned either
  // way.
  MakeArchive(recipe, path);
  return path;
}

std::string Content(const std::string& bytes) {
  // Up to 64 bytes are shown as they are; longer data gives a summary such as "<70000 bytes, CRC
  // n>".
  if (bytes.size() <= 64) return bytes;
  unsigned long crc = crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  return "<" + std::to_string(bytes.size()) + " bytes, CRC " + std::to_string(crc) + ">";
}

std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  // With the error_code overloads, any error ends the walk quietly and returns what was collected
  // so far.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string relative = fs::relative(it->path(), folder).string();
    // is_symlink is tested first because is_directory follows links; links are recorded, not
    // descended into.
    if (it->is_symlink()) {
      tree[relative] = "<link>" + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[relative] = "<dir>";
    } else {
      tree[relative] = Content(testenv::ReadFile(it->path().string()));
    }
  }
  return tree;
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // directory_iterator order is unspecified, hence the sort; a missing folder gives an empty list.
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string NoiseBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  // The seed is mixed once, then each byte takes a linear congruential step and keeps the top
  // eight bits of the state.
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace ziptest
