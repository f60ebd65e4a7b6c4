// Learns a template the way a card-preparation tool does: loads
// libmarksight.so, makes an object, points it at a template database and
// calls LearnTemplate with save on one blank card image. The analysis shows
// its "mattmp" window and waits for a key when a display is reachable.
//
//   learn_template_driver <libmarksight.so> <blank card image> <database>
//
// Prints the template JSON on one line to stdout and the result on stderr;
// exits 0 when the template was learnt and stored, 1 when it was not, 2
// when the library could not be used.
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <string>

#include "vezezevora/marksight.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <libmarksight.so> <blank card image> <database>\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto create = reinterpret_cast<CVezezeVoraI* (*)()>(dlsym(library, "CreateAnswerCdObject"));
  std::unique_ptr<CVezezeVoraI> object(create ? create() : nullptr);
  if (!object) {
    std::fprintf(stderr, "no recognition object\n");
    return 2;
  }
  object->SetDbPath(argv[3]);
  std::string json;
  const int result = object->LearnTemplate(argv[2], &json, true);
  object.reset();
  std::printf("%s\n", json.c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "LearnTemplate: %d\n", result);
  // The object's code lives in the library, so it goes first; the library
  // stays loaded, as highgui's threads may still run until exit.
  return result == 0 ? 0 : 1;
}
