// What `brelo` loads at every start: the browser engine, the answer-card
// library and picture C's module are opened when first used, and so are the
// libraries of the network, sound, tray and .xls writer, so neither they nor
// what they bring (WebKit, JavaScriptCore, libsoup; OpenCV with Qt, GDAL and
// GDCM; libcurl with its TLS and Kerberos; GStreamer; libgsf) may come back
// as a link of the program.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "testing/tree_paths.h"

namespace {

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The standard output of a command line, or nullopt when it failed.
std::optional<std::string> OutputOf(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  std::array<char, 4096> buffer{};
  while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), got);
  return pclose(pipe) == 0 ? std::optional<std::string>(output) : std::nullopt;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

constexpr const char* kNeverLoadedAtStart[] = {
    "webkit", "javascriptcore", "libsoup", "qt5",     "qt6",       "gdal",          "gdcm",    "highgui",
    "imgcodecs", "flite",       "opencv",  "libcurl", "libgsf-", "libgstreamer", "appindicator"};

// The libraries GTK 3 itself brings, with our own, the C++ runtime and the
// few small ones every start uses (SQLite, pugixml, jsoncpp) stay under it.
constexpr std::size_t kMostLibrariesAtStart = 100;

TEST(BreloLinks, NeitherTheBrowserEngineNorTheCardLibraryIsLinked) {
  const std::string program = testenv::BuildPath(BRELO_PROGRAM);
  const auto needed = OutputOf("readelf -d '" + program + "'");
  ASSERT_TRUE(needed) << "readelf failed on " << program;
  int needs = 0;
  for (const std::string& line : Lines(*needed)) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    ++needs;
    const std::string name = Lowered(line);
    EXPECT_EQ(name.find("libbrelo_web"), std::string::npos) << line;
    EXPECT_EQ(name.find("libmarksight"), std::string::npos) << line;
    for (const char* word : kNeverLoadedAtStart) EXPECT_EQ(name.find(word), std::string::npos) << line;
  }
  EXPECT_GT(needs, 0) << "no NEEDED entry read from:\n" << *needed;
}

TEST(BreloLinks, NothingTheProgramLoadsAtStartBringsThemBack) {
  const std::string program = testenv::BuildPath(BRELO_PROGRAM);
  const auto loaded = OutputOf("ldd '" + program + "'");
  ASSERT_TRUE(loaded) << "ldd failed on " << program;
  const std::vector<std::string> lines = Lines(*loaded);
  EXPECT_GT(lines.size(), 10u) << *loaded;
  EXPECT_LE(lines.size(), kMostLibrariesAtStart) << *loaded;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("not found"), std::string::npos) << line;
    for (const char* word : kNeverLoadedAtStart) EXPECT_EQ(Lowered(line).find(word), std::string::npos) << line;
  }
  std::printf("brelo loads %zu libraries at start (ldd lines)\n", lines.size());
}

}  // namespace
