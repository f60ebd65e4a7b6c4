// What the download manager knows: one row per download handed to it,
// updated by progress records and by the completion message. It reads the
// WM_COPYDATA bytes of another process strictly by their size and answers
// each message with the one log line the manager writes. No window here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace fetchtask {

struct DownloadRow {
  std::string name;  // the file name of the save path
  std::string url;
  std::string savePath;
  std::int32_t totalBytes = 0;  // <= 0: unknown
  std::int32_t startTime = 0;
  std::int32_t receivedBytes = 0;
  std::int32_t percent = -1;
  std::int32_t speed = 0;
  bool done = false;
};

struct BookAnswer {
  bool accepted = false;
  std::string line;  // one log line, no newline
};

class DownloadBook {
 public:
  // dwData 11040 (hand-off) or 2047 (progress); anything else, or bytes
  // that do not decode, is refused.
  BookAnswer TakeCopyData(ULONG_PTR kind, const void* data, std::size_t size);
  // 2048: the download that began at startTime ended with that many bytes.
  BookAnswer TakeDone(WPARAM receivedBytes, LPARAM startTime);

  const std::vector<DownloadRow>& Rows() const { return rows_; }

 private:
  // The newest row of that start time, or null.
  DownloadRow* RowStartedAt(std::int32_t startTime);

  std::vector<DownloadRow> rows_;
};

// Texts of a row's columns: "45%" ("—" unknown, "完成" done) and
// "1.5 MB / 3.0 MB" (received only when the total is unknown).
std::string PercentText(const DownloadRow& row);
std::string SizeText(const DownloadRow& row);
std::string ByteText(std::int64_t bytes);

}  // namespace fetchtask
