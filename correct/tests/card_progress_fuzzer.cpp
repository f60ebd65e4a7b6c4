// Feeds arbitrary bytes to the card progress file's reader. Besides not
// crashing, the reader keeps its promises: a refused file leaves a fresh
// record, and a record it accepts is saved and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "correct/card_progress_record.h"
#include "testing/scratch_folder.h"

namespace {

const std::string kRoot = "/fuzz/root";
std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const testenv::ScratchFolder scratch("card-progress-fuzzer");
  folder = scratch.path();
  if (folder.empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = folder + "/VezezeVora.ac";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) std::abort();
  }
  CardProgressRecord record;
  if (!record.Load(path, kRoot)) {
    if (!(record == CardProgressRecord())) std::abort();
    return 0;
  }
  const std::string again = folder + "/again.ac";
  if (!record.Save(again, kRoot)) std::abort();
  CardProgressRecord read;
  if (read.Load(again, kRoot) != 1 || !(read == record)) std::abort();
  unlink(again.c_str());
  return 0;
}
