// The wire form of the download manager's two records, as they cross
// between processes: round trips, and every malformed payload refused;
// then the manager's rows as records arrive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/components/public/download_records.h"
#include "browser/components/public/navcore_messages.h"
#include "standins/fetchtask/download_book.h"

namespace {

using navcore::DownloadHandOff;
using navcore::DownloadProgress;

// Fixes the size, start time and host window around the given texts, so the byte offsets in the
// malformed cases depend only on the lengths of the address and path.
DownloadHandOff HandOff(std::string url, std::string path, bool flag = true) {
  DownloadHandOff record;
  record.flag = flag;
  record.url = std::move(url);
  record.savePath = std::move(path);
  record.totalBytes = 123456;
  record.startTime = 1765600000;
  record.hostWindow = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
  return record;
}

// Builds raw bytes from ints, so values above 127 such as 0xFF can be written without casts at
// each call.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(DownloadRecords, HandOffRoundTrips) {
  struct Case {
    DownloadHandOff record;
  } cases[] = {
      {HandOff("http://files.example/a.pdf", "/home/ann/Downloads/a.pdf")},
      {HandOff("", "", false)},
      {HandOff("http://files.example/作业.zip?q=1", "/home/ann/下载/作业 (2).zip")},
      {HandOff("http://files.example/\U0001F600", "/tmp/\U0001F600.png")},  // a surrogate pair each
  };
  // The second case pushes every number to an edge: total -1, the smallest start time, and a
  // handle with all bits set that must survive the 8-byte host field.
  cases[1].record.totalBytes = -1;
  cases[1].record.startTime = INT32_MIN;
  cases[1].record.hostWindow = reinterpret_cast<HWND>(~std::uintptr_t{0});
  cases[2].record.totalBytes = INT32_MAX;
  // A null host window must come back as null.
  cases[2].record.hostWindow = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.url);
    // EncodeHandOff gives nothing for text it cannot send, so each case first checks that encoding
    // succeeded.
    auto bytes = navcore::EncodeHandOff(c.record);
    ASSERT_TRUE(bytes);
    auto back = navcore::DecodeHandOff(bytes->data(), bytes->size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->flag, c.record.flag);
    EXPECT_EQ(back->url, c.record.url);
    EXPECT_EQ(back->savePath, c.record.savePath);
    EXPECT_EQ(back->totalBytes, c.record.totalBytes);
    EXPECT_EQ(back->startTime, c.record.startTime);
    EXPECT_EQ(back->hostWindow, c.record.hostWindow);
  }
}

TEST(DownloadRecords, HandOffLayoutIsLittleEndianUtf16) {
  DownloadHandOff record = HandOff("ab", "作");
  record.totalBytes = 0x01020304;
  record.startTime = -2;
  auto bytes = navcore::EncodeHandOff(record);
  ASSERT_TRUE(bytes);
  // A fixed part of 28 bytes, then the address and the path as UTF-16 back to back with no
  // terminator. The unit counts 2 and 1 tell where each text ends, for 34 bytes in all.
  const std::string expected = Bytes({1, 0, 0, 0,                          // flag, padding
                                      4, 3, 2, 1,                          // total
                                      0xFE, 0xFF, 0xFF, 0xFF,              // start
                                      0x34, 0x12, 0, 0, 0, 0, 0, 0,        // host window
                                      2, 0, 0, 0, 1, 0, 0, 0,              // units
                                      'a', 0, 'b', 0, 0x5C, 0x4F});        // "ab", U+4F5C
  EXPECT_EQ(*bytes, expected);
}

TEST(DownloadRecords, EncodingRefusesTextThatIsNotUtf8OrHoldsANul) {
  using namespace std::string_literals;
  // An address whose last byte is not valid UTF-8.
  EXPECT_FALSE(navcore::EncodeHandOff(HandOff("http://x/\xff", "/a")));
  // A path ending in a lead byte whose continuation byte is missing.
  EXPECT_FALSE(navcore::EncodeHandOff(HandOff("http://x/", "/a\xc3")));
  EXPECT_FALSE(navcore::EncodeHandOff(HandOff("http://x/\0y"s, "/a")));
  // A NUL inside the path is refused when encoding as well, so no record can hold a path that
  // reads differently before and after the NUL.
  EXPECT_FALSE(navcore::EncodeHandOff(HandOff("http://x/", "/d/safe.txt\0/../../etc/x"s)));
}

TEST(DownloadRecords, MalformedHandOffsAreRefused) {
  // Here the address is 18 units and the path 4, so the record is 28 + 2 × 22 = 72 bytes; the
  // offsets below count from this.
  const std::string good = *navcore::EncodeHandOff(HandOff("http://f.example/a", "/d/a"));
  ASSERT_TRUE(navcore::DecodeHandOff(good.data(), good.size()));
  // Every shorter payload, and one byte more.
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(navcore::DecodeHandOff(good.data(), size)) << size << " bytes";
  // One extra byte is not a whole UTF-16 unit, and two extra bytes are a unit the counts do not
  // include. Both are refused, so the size must match the counts exactly.
  std::string longer = good + '\0';
  EXPECT_FALSE(navcore::DecodeHandOff(longer.data(), longer.size()));
  std::string even = good + std::string(2, '\0');
  EXPECT_FALSE(navcore::DecodeHandOff(even.data(), even.size()));
  // A null buffer is refused even with a size that would fit.
  EXPECT_FALSE(navcore::DecodeHandOff(nullptr, good.size()));

  // Each case overwrites bytes of the good record at an offset: 0 is the flag, 1 to 3 padding, 20
  // and 24 the address and path unit counts, 28 the address text and 64 the path text. Any single
  // change must make decoding fail.
  struct Case {
    const char* what;
    std::size_t at;
    std::string bytes;
  } cases[] = {
      {"flag 2", 0, Bytes({2})},
      {"flag 0xFF", 0, Bytes({0xFF})},
      {"padding 1", 1, Bytes({1})},
      {"padding 3", 3, Bytes({0x80})},
      {"url units one more", 20, Bytes({19})},
      {"url units one less", 20, Bytes({17})},
      {"path units huge", 24, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {"url units past the cap", 20, Bytes({0, 0, 0x20, 0})},
      {"lone high surrogate", 28, Bytes({0x00, 0xD8})},
      {"lone low surrogate", 28 + 2 * 17, Bytes({0x00, 0xDC})},
      {"high surrogate then a letter", 28, Bytes({0x3D, 0xD8, 'x', 0})},
      // A NUL would cut the text short: "/d/a" must not arrive as "/d".
      {"NUL in the address", 28 + 2 * 5, Bytes({0, 0})},
      {"NUL in the path", 28 + 2 * 18 + 2 * 2, Bytes({0, 0})},
      {"NUL ending the path", 28 + 2 * 21, Bytes({0, 0})},
  };
  // "lone low surrogate" replaces the last address unit, "NUL in the path" hits the path's second
  // slash, and "NUL ending the path" replaces its last unit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    bad.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_FALSE(navcore::DecodeHandOff(bad.data(), bad.size()));
  }
}

TEST(DownloadRecords, ProgressRoundTripsAndRefusesWhatIsNotOne) {
  DownloadProgress record;
  record.speed = 51200;
  // A negative percent and the smallest received count must come back unchanged, as signed 32-bit
  // fields.
  record.percent = -1;
  record.receivedBytes = INT32_MIN;
  record.startTime = 1765600000;
  const std::string bytes = navcore::EncodeProgress(record);
  // Five 32-bit fields; the first holds the message number 2047, least significant byte first.
  ASSERT_EQ(bytes.size(), 20u);
  EXPECT_EQ(bytes.substr(0, 4), Bytes({0xFF, 0x07, 0, 0}));
  auto back = navcore::DecodeProgress(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->message, 2047);
  EXPECT_EQ(back->speed, record.speed);
  EXPECT_EQ(back->percent, record.percent);
  EXPECT_EQ(back->receivedBytes, record.receivedBytes);
  EXPECT_EQ(back->startTime, record.startTime);

  // Reads come from the bytes padded with four zeros, so even 24 bytes stay in bounds; only
  // exactly 20 is a record.
  for (std::size_t size : {0u, 4u, 19u, 21u, 24u})
    EXPECT_FALSE(navcore::DecodeProgress((bytes + std::string(4, '\0')).data(), size)) << size << " bytes";
  std::string other = bytes;
  other[1] = 0x08;  // 2048 is a message of its own, never a record
  // With byte 1 changed, the first field no longer holds 2047, and the record is refused.
  EXPECT_FALSE(navcore::DecodeProgress(other.data(), other.size()));
  EXPECT_FALSE(navcore::DecodeProgress(nullptr, 20));
}

// ---- the manager's rows ----

TEST(DownloadBook, RowsFollowHandOffsProgressAndCompletion) {
  fetchtask::DownloadBook book;
  DownloadHandOff first = HandOff("http://f.example/a.pdf", "/d/a.pdf");
  first.totalBytes = 3 * 1024 * 1024;
  DownloadHandOff second = HandOff("http://f.example/b.zip", "/d/作业 (2).zip");
  second.totalBytes = -1;
  second.startTime = first.startTime + 5;
  // Both hand-offs are accepted and become rows in the order they arrive.
  for (const DownloadHandOff* record : {&first, &second}) {
    std::string bytes = *navcore::EncodeHandOff(*record);
    fetchtask::BookAnswer answer = book.TakeCopyData(navcore::kMsgDownloadHandOff, bytes.data(), bytes.size());
    EXPECT_TRUE(answer.accepted) << answer.line;
  }
  ASSERT_EQ(book.Rows().size(), 2u);
  // A row's name is the last part of its save path.
  EXPECT_EQ(book.Rows()[1].name, "作业 (2).zip");

  DownloadProgress progress;
  progress.speed = 2048;
  progress.percent = 50;
  progress.receivedBytes = 1536 * 1024;
  // Matched to the first row by its start time.
  progress.startTime = first.startTime;
  std::string bytes = navcore::EncodeProgress(progress);
  fetchtask::BookAnswer answer = book.TakeCopyData(navcore::kMsgDownloadProgress, bytes.data(), bytes.size());
  EXPECT_EQ(answer.line, "progress speed=2048 percent=50 received=1572864 start=1765600000");
  EXPECT_EQ(fetchtask::PercentText(book.Rows()[0]), "50%");
  // 1536 KiB received shows as 1.5 MB, next to the 3 MiB total.
  EXPECT_EQ(fetchtask::SizeText(book.Rows()[0]), "1.5 MB / 3.0 MB");

  // The low 32 bits of the sender's values, whatever the upper ones hold.
  answer = book.TakeDone(WPARAM{0xFFFFFFFF00000000ull | 700}, static_cast<LPARAM>(second.startTime));
  EXPECT_TRUE(answer.accepted);
  // lParam carries the second download's start time, so only that row is marked done. Its size
  // text then shows the 700 bytes received, since its total is unknown.
  EXPECT_EQ(answer.line, "done received=700 start=1765600005");
  EXPECT_TRUE(book.Rows()[1].done);
  EXPECT_EQ(fetchtask::PercentText(book.Rows()[1]), "完成");
  EXPECT_EQ(fetchtask::SizeText(book.Rows()[1]), "700 B");
  EXPECT_FALSE(book.Rows()[0].done);

  // No row has start time 42. The well-formed record is still accepted, and the log line says that
  // no download matched.
  progress.startTime = 42;
  bytes = navcore::EncodeProgress(progress);
  answer = book.TakeCopyData(navcore::kMsgDownloadProgress, bytes.data(), bytes.size());
  EXPECT_TRUE(answer.accepted);
  EXPECT_NE(answer.line.find("(no such download)"), std::string::npos);
}

// One book takes every case, so the final check shows that no refused record of any kind left a
// row.
TEST(DownloadBook, RefusesUnknownKindsAndBadBytesWithoutARow) {
  fetchtask::DownloadBook book;
  const std::string handOff = *navcore::EncodeHandOff(HandOff("http://f.example/a", "/d/a"));
  const std::string progress = navcore::EncodeProgress({});
  // A 20-byte progress record sent as a hand-off and a 72-byte hand-off sent as progress are
  // refused on their bytes. Kinds 2048 (the done message) and 0 are not copy-data kinds at all.
  struct Case {
    ULONG_PTR kind;
    std::string bytes;
    const char* line;
  } cases[] = {
      {navcore::kMsgDownloadHandOff, handOff.substr(0, 10), "refused 11040: not a hand-off record (10 bytes)"},
      {navcore::kMsgDownloadHandOff, progress, "refused 11040: not a hand-off record (20 bytes)"},
      {navcore::kMsgDownloadProgress, handOff, "refused 2047: not a progress record (72 bytes)"},
      {navcore::kMsgDownloadDone, progress, "refused copy data 2048: unknown kind (20 bytes)"},
      {0, handOff, "refused copy data 0: unknown kind (72 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fetchtask::BookAnswer answer = book.TakeCopyData(c.kind, c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(answer.accepted);
    EXPECT_EQ(answer.line, c.line);
  }
  EXPECT_TRUE(book.Rows().empty());
}

TEST(DownloadBook, ControlCharactersCannotForgeALogLine) {
  fetchtask::DownloadBook book;
  // The address holds a newline followed by text shaped like a refusal line. The path holds a tab,
  // a literal backslash followed by x7F, and a real DEL byte.
  const std::string bytes =
      *navcore::EncodeHandOff(HandOff("http://f.example/a\nrefused 11040: x", "/d/tab\there\\x7F\x7f.txt"));
  fetchtask::BookAnswer answer = book.TakeCopyData(navcore::kMsgDownloadHandOff, bytes.data(), bytes.size());
  EXPECT_TRUE(answer.accepted);
  EXPECT_EQ(answer.line.find('\n'), std::string::npos);
  // Control bytes are logged as \x with two uppercase hex digits, and a literal backslash is
  // doubled. That keeps the typed text apart from the escaped DEL, and it keeps the newline from
  // starting a new log line.
  EXPECT_NE(answer.line.find(R"(url=http://f.example/a\x0Arefused 11040: x path=/d/tab\x09here\\x7F\x7F.txt)"),
            std::string::npos)
      << answer.line;
  ASSERT_EQ(book.Rows().size(), 1u);
  EXPECT_EQ(book.Rows()[0].name, "tab\there\\x7F\x7f.txt");  // the row keeps the name as it is
}

TEST(DownloadBook, ColumnTexts) {
  struct Case {
    std::int32_t total, received, percent;
    bool done;
    const char* percentText;
    const char* sizeText;
  } cases[] = {
      {0, 0, -1, false, "—", "0 B"},
      {2048, 1023, 49, false, "49%", "1023 B / 2.0 KB"},
      {-1, 5 * 1024 * 1024, -1, false, "—", "5.0 MB"},
      {-1, -1, -1, true, "完成", "4.0 GB"},  // 0xFFFFFFFF received: the low half of a big file
      {100, 100, 101, false, "—", "100 B / 100 B"},
      {INT32_MAX, 20 * 1024 * 1024, 0, false, "0%", "20 MB / 2.0 GB"},
  };
  // The percent shows only for 0 to 100, a dash otherwise, and the done text once done. The size
  // shows received / total when the total is positive, else the received count alone, read as
  // unsigned 32-bit so -1 is 4.0 GB. The expected texts keep one decimal at 5.0 MB but none at 20
  // MB.
  for (const Case& c : cases) {
    fetchtask::DownloadRow row;
    row.totalBytes = c.total;
    row.receivedBytes = c.received;
    row.percent = c.percent;
    row.done = c.done;
    EXPECT_EQ(fetchtask::PercentText(row), c.percentText) << c.percentText;
    EXPECT_EQ(fetchtask::SizeText(row), c.sizeText) << c.sizeText;
  }
}

}  // namespace
