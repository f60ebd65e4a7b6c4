/*
 * Turns the download manager's incoming messages into row changes and log lines, and formats a
 * row's columns. TakeCopyData decodes a hand-off record into a new row or a progress record into
 * an existing one, and TakeDone marks a row finished. Both find their row by start time through
 * RowStartedAt, so a message whose start time matches no row is still accepted but changes
 * nothing. Every answer carries the line to log, with the sender's texts passed through Printable;
 * ByteText, PercentText and SizeText only read a row.
 */
#include "standins/fetchtask/download_book.h"

#include <cinttypes>
#include <cstdio>

#include "browser/components/public/download_records.h"
#include "browser/components/public/navcore_messages.h"

namespace fetchtask {
namespace {

// Refused("2047", "not a progress record (3 bytes)") gives "refused 2047: not a progress record (3
// bytes)".
std::string Refused(const std::string& what, const std::string& why) { return "refused " + what + ": " + why; }

// One log line per message: control characters in another process's texts
// are written as \xNN (and a backslash doubled), so a newline cannot forge
// a line of the log.
std::string Printable(const std::string& text) {
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // Doubling the backslash keeps an escaped byte apart from a literal "\x0A" in the text; "a\nb"
    // becomes "a\x0Ab".
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out;
}

// Only '/' separates here, so a save path written with backslashes is kept whole.
std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DownloadRow* DownloadBook::RowStartedAt(std::int32_t startTime) {
  // Walking from the back makes the latest hand-off win when two share a start time.
  for (auto row = rows_.rbegin(); row != rows_.rend(); ++row)
    if (row->startTime == startTime) return &*row;
  return nullptr;
}

BookAnswer DownloadBook::TakeCopyData(ULONG_PTR kind, const void* data, std::size_t size) {
  const std::string sizeText = std::to_string(size) + " bytes";
  if (kind == navcore::kMsgDownloadHandOff) {
    auto record = navcore::DecodeHandOff(data, size);
    if (!record) return {false, Refused("11040", "not a hand-off record (" + sizeText + ")")};
    DownloadRow row;
    row.name = BaseName(record->savePath);
    row.url = record->url;
    row.savePath = record->savePath;
    row.totalBytes = record->totalBytes;
    row.startTime = record->startTime;
    rows_.push_back(row);
    char host[32];
    // The handle is only printed; with the '#' flag a null handle prints as "0" and any other as
    // "0x" followed by hex digits.
    std::snprintf(host, sizeof host, "%#" PRIxPTR, reinterpret_cast<std::uintptr_t>(record->hostWindow));
    return {true, "handoff flag=" + std::to_string(record->flag ? 1 : 0) + " total=" +
                      std::to_string(record->totalBytes) + " start=" + std::to_string(record->startTime) +
                      " host=" + host + " url=" + Printable(record->url) + " path=" + Printable(record->savePath)};
  }
  if (kind == navcore::kMsgDownloadProgress) {
    auto record = navcore::DecodeProgress(data, size);
    if (!record) return {false, Refused("2047", "not a progress record (" + sizeText + ")")};
    std::string line = "progress speed=" + std::to_string(record->speed) + " percent=" +
                       std::to_string(record->percent) + " received=" + std::to_string(record->receivedBytes) +
                       " start=" + std::to_string(record->startTime);
    // The line is built before the lookup, so an unmatched progress record still logs its values
    // and stays accepted.
    DownloadRow* row = RowStartedAt(record->startTime);
    if (!row) return {true, line + " (no such download)"};
    row->speed = record->speed;
    row->percent = record->percent;
    row->receivedBytes = record->receivedBytes;
    return {true, line};
  }
  return {false, Refused("copy data " + std::to_string(kind), "unknown kind (" + sizeText + ")")};
}

BookAnswer DownloadBook::TakeDone(WPARAM receivedBytes, LPARAM startTime) {
  // Both travel as the low 32 bits of the sender's values.
  const auto received = static_cast<std::int32_t>(static_cast<std::uint32_t>(receivedBytes));
  const auto start = static_cast<std::int32_t>(static_cast<std::uint32_t>(startTime));
  std::string line = "done received=" + std::to_string(received) + " start=" + std::to_string(start);
  DownloadRow* row = RowStartedAt(start);
  if (!row) return {true, line + " (no such download)"};
  row->receivedBytes = received;
  row->done = true;
  return {true, line};
}

std::string ByteText(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  const char* units[] = {"KB", "MB", "GB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  // Stops at GB. 1536 gives "1.5 KB" and 3145728 gives "3.0 MB", but 20480 gives "20 KB" because a
  // decimal is kept only below 10.
  while (value >= 1024 && unit < 2) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, units[unit]);
  return text;
}

std::string PercentText(const DownloadRow& row) {
  if (row.done) return "完成";
  // A new row's percent is -1, so a download that has had no progress yet shows the dash.
  if (row.percent < 0 || row.percent > 100) return "—";
  return std::to_string(row.percent) + "%";
}

std::string SizeText(const DownloadRow& row) {
  // Sizes past 2 GiB arrive as negative low halves: show what is sure.
  const std::int64_t received = static_cast<std::uint32_t>(row.receivedBytes);
  // A total of zero or less counts as unknown, leaving only the received size.
  if (row.totalBytes <= 0) return ByteText(received);
  return ByteText(received) + " / " + ByteText(row.totalBytes);
}

}  // namespace fetchtask
