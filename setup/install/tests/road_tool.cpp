// brelo-road-tool: what scripts/road cannot do well in the shell, done by
// our own code so the road reads the files as the programs do.
//   version <program>                       its version note
//   renote <from> <to> <old> <new>          a copy whose note says <new>
//   exec <desktop file>                     the Exec line's words, one a line
//   key <key path> <value name>             a text of the registry
//   samepicture <png> <png>                 the two pictures are pixel for pixel one
// Exit code 0, or 1 with the reason on standard error.
#include <cairo.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/testing/image_compare.h"
#include "platform/win/desktop_entry.h"
#include "platform/win/registry.h"
#include "platform/win/version_stamp.h"
#include "setup/update/tests/update_program_support.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "brelo-road-tool: %s\n", why.c_str());
  return 1;
}

int Usage() {
  return Fail(
      "usage: brelo-road-tool version PROGRAM | renote FROM TO OLD NEW | exec DESKTOP_FILE | key KEY VALUE | "
      "samepicture PNG PNG");
}

int SamePicture(const std::string& first, const std::string& second) {
  cairo_surface_t* a = cairo_image_surface_create_from_png(first.c_str());
  cairo_surface_t* b = cairo_image_surface_create_from_png(second.c_str());
  std::string why;
  if (cairo_surface_status(a) != CAIRO_STATUS_SUCCESS) why = "cannot read " + first;
  if (cairo_surface_status(b) != CAIRO_STATUS_SUCCESS) why = "cannot read " + second;
  if (why.empty()) {
    const toolkit::testing::ImageDiff diff = toolkit::testing::CompareImages(a, b, 0);
    if (!diff.sameSize) why = "the pictures differ in size";
    else if (diff.differingPixels > 0) why = std::to_string(diff.differingPixels) + " pixels differ";
  }
  cairo_surface_destroy(a);
  cairo_surface_destroy(b);
  return why.empty() ? 0 : Fail(first + " and " + second + ": " + why);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string& verb = args[0];
  if (verb == "version" && args.size() == 2) {
    const std::optional<std::string> version = win::ReadVersionStamp(args[1]);
    if (!version) return Fail("no version note in " + args[1]);
    std::printf("%s\n", version->c_str());
    return 0;
  }
  if (verb == "renote" && args.size() == 5) {
    const std::string problem = update_test::CopyWithVersionNote(args[1], args[2], args[3], args[4]);
    return problem.empty() ? 0 : Fail(problem);
  }
  if (verb == "exec" && args.size() == 2) {
    const std::optional<std::vector<std::string>> words = win::ReadExecLine(args[1]);
    if (!words || words->empty()) return Fail("no Exec line in " + args[1]);
    for (const std::string& word : *words) std::printf("%s\n", word.c_str());
    return 0;
  }
  if (verb == "key" && args.size() == 3) {
    std::string value;
    if (win::RegGetText(args[1], args[2], value) != win::RegStatus::kOk)
      return Fail("no text " + args[2] + " under " + args[1]);
    std::printf("%s\n", value.c_str());
    return 0;
  }
  if (verb == "samepicture" && args.size() == 3) return SamePicture(args[1], args[2]);
  return Usage();
}
