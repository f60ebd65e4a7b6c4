// Feeds arbitrary bytes to the download manager's record decoders, as
// another process may send them. The first byte picks the kind the bytes
// claim to be. Besides not crashing: a record that decodes is written back
// to exactly the same bytes (the decoders accept one spelling only), and
// the manager's rows change only for records it accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/components/public/download_records.h"
#include "browser/components/public/navcore_messages.h"
#include "standins/fetchtask/download_book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const ULONG_PTR kind = data[0] & 1 ? navcore::kMsgDownloadHandOff : navcore::kMsgDownloadProgress;
  const std::uint8_t* body = data + 1;
  const std::size_t bodySize = size - 1;
  const std::string bytes(reinterpret_cast<const char*>(body), bodySize);

  if (auto record = navcore::DecodeHandOff(body, bodySize)) {
    auto again = navcore::EncodeHandOff(*record);
    if (!again || *again != bytes) std::abort();
  }
  if (auto record = navcore::DecodeProgress(body, bodySize)) {
    if (navcore::EncodeProgress(*record) != bytes) std::abort();
  }

  fetchtask::DownloadBook book;
  fetchtask::BookAnswer answer = book.TakeCopyData(kind, body, bodySize);
  if (answer.line.empty() || answer.line.find('\n') != std::string::npos) std::abort();
  const bool isHandOff = kind == navcore::kMsgDownloadHandOff;
  if (book.Rows().size() != (answer.accepted && isHandOff ? 1u : 0u)) std::abort();
  return 0;
}
