// Reads arbitrary bytes as a user's sign-in record, as a file the way a
// sign-in reads it and as text: nothing may crash, both readings agree,
// a usable record is handed on byte for byte, and nothing larger than the
// limit is ever usable. No password is hashed here.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "store/sign_in_record.h"
#include "testing/scratch_folder.h"

namespace {

constexpr std::int32_t kUser = 1000086;

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::string& DataPath() {
  static const testenv::ScratchFolder folder("brelo-signin-fuzz");
  static const bool made = std::filesystem::create_directory(folder.path() + "/" + std::to_string(kUser));
  Require(made);
  return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const signin_record::Fault fault = signin_record::CheckRecordText(text, kUser);
  Require(size <= signin_record::kMostRecordBytes || fault == signin_record::Fault::kTooLarge);

  {
    std::ofstream out(signin_record::RecordPath(DataPath(), kUser), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    Require(static_cast<bool>(out));
  }
  const signin_record::RecordFile file = signin_record::ReadRecord(DataPath(), kUser);
  Require(file.fault == fault);
  Require(fault == signin_record::Fault::kNone ? file.text == text : file.text.empty());
  return 0;
}
