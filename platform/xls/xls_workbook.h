// The .xls writer kit the exports call: a workbook of worksheets of cells,
// written as BIFF8 records into the "Workbook" stream of a compound file.
//
//   XlsWorkbook book;
//   XlsWorksheet* sheet = book.AddWorksheet("三年级二班学生名单");
//   sheet->Cell(0, 0)->SetWString("三年级二班学生名单");
//   sheet->Cell(2, 0)->SetInteger(1);
//   bool ok = SaveXlsWorkbook(book, "/home/t/Documents/名单.xls");
//
// Texts and paths are UTF-8. Cells, sheets and the file live as long as the
// workbook; pointers to them stay valid until it is destroyed. Not thread
// safe: one workbook belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct _GsfOutput;
struct _GsfOutfile;

namespace xls {
class BiffWriter;

// The distinct texts of a workbook, each stored once in the form BIFF8
// writes it: a flag byte (0 one byte a character, 1 UTF-16LE) then the
// characters.
class StringTable {
 public:
  // The index of the text, adding it when new; the text is already cut to
  // the cell limit.
  std::uint32_t Intern(const std::u16string& units);
  void AddReference(std::uint32_t index) { ++references_[index]; }
  void DropReference(std::uint32_t index) { --references_[index]; }

  std::size_t size() const { return entries_.size(); }
  const std::string& Entry(std::uint32_t index) const { return entries_[index]; }
  std::uint32_t References(std::uint32_t index) const { return references_[index]; }

 private:
  std::deque<std::string> entries_;
  std::unordered_map<std::string_view, std::uint32_t> index_;
  std::vector<std::uint32_t> references_;
};
}  // namespace xls

// One cell: empty until set. 24 bytes, so that a full export of 65,535 rows
// stays small.
class XlsCell {
 public:
  // The text (UTF-8; invalid bytes become U+FFFD, at most 32,767 UTF-16
  // units are kept). An empty text empties the cell.
  void SetWString(std::string_view utf8);
  // A number cell holding the integer.
  void SetInteger(std::int32_t value);
  // A number cell; NaN and the infinities become the error value #NUM!.
  void SetDouble(double value);
  // Back to empty.
  void Clear();

  enum class Kind : std::uint8_t { kEmpty, kText, kRk, kNumber, kNumError };
  Kind kind() const { return kind_; }
  int column() const { return column_; }

 private:
  friend class XlsWorksheet;
  friend class XlsWorkbook;
  XlsCell(xls::StringTable* strings, std::uint8_t column) : strings_(strings), column_(column) {}

  union {
    double number_ = 0;
    std::uint32_t rk_;
    std::uint32_t string_;
  };
  xls::StringTable* strings_;
  std::uint8_t column_;
  Kind kind_ = Kind::kEmpty;
};

class XlsWorksheet {
 public:
  static constexpr int kRows = 65536;
  static constexpr int kColumns = 256;

  // The cell at the zero-based row and column, made when new; null outside
  // rows 0..65535 and columns 0..255.
  XlsCell* Cell(int row, int column);

  // The name as written into the file (UTF-8), after cleaning.
  std::string Name() const;

 private:
  friend class XlsWorkbook;
  XlsWorksheet(xls::StringTable* strings, std::u16string name)
      : strings_(strings), name_(std::move(name)) {}

  // Bytes of this sheet's records in the stream.
  std::uint64_t StreamSize() const;
  bool Write(xls::BiffWriter& out, bool first) const;

  xls::StringTable* strings_;
  std::u16string name_;
  // Cells never move once made; each row lists its cells by column.
  std::deque<XlsCell> cells_;
  std::vector<std::vector<std::uint32_t>> rows_;
};

// The compound file of a workbook: created at a path, holding the one
// stream "Workbook". libgsf writes it to a temporary file beside the target
// and renames it into place when the workbook is saved; closing before that
// throws the temporary file away and leaves an old file at the path whole.
class XlsCompoundFile {
 public:
  XlsCompoundFile() = default;
  XlsCompoundFile(const XlsCompoundFile&) = delete;
  XlsCompoundFile& operator=(const XlsCompoundFile&) = delete;
  ~XlsCompoundFile() { Close(); }

  // Starts the file at the UTF-8 path; false when it cannot be created (a
  // missing or unwritable folder, or libgsf cannot be loaded: ErrorText
  // says why). An open file is abandoned first.
  bool Create(const std::string& path);
  // Makes the "Workbook" stream in the root storage: 1 on success, 0 when
  // no file is open or the stream exists already.
  int MakeWorkbookStream();
  // Abandons a file that was not finished; nothing when none is open.
  void Close();

  bool IsOpen() const { return sink_ != nullptr; }
  bool HasWorkbookStream() const { return stream_ != nullptr; }
  // Why the last step failed, for logs; empty after success.
  const std::string& ErrorText() const { return error_; }

 private:
  friend class XlsWorkbook;
  bool WriteStream(const std::uint8_t* bytes, std::size_t size);
  // Closes the stream, the root and the temporary file, which is renamed
  // into place: true when all of that worked.
  bool Finish();
  void Abandon(const char* why);

  _GsfOutput* sink_ = nullptr;
  _GsfOutfile* root_ = nullptr;
  _GsfOutput* stream_ = nullptr;
  std::string error_;
};

class XlsWorkbook {
 public:
  XlsWorkbook();
  XlsWorkbook(const XlsWorkbook&) = delete;
  XlsWorkbook& operator=(const XlsWorkbook&) = delete;
  ~XlsWorkbook();

  // A new sheet; the name is cleaned first (see xls::CleanSheetName; an
  // empty one becomes "Sheet<n>"). Null when a sheet of the cleaned name
  // exists, compared without regard to case.
  XlsWorksheet* AddWorksheet(std::string_view utf8_name);

  std::size_t WorksheetCount() const { return sheets_.size(); }
  XlsWorksheet* Worksheet(std::size_t index) { return sheets_.at(index).get(); }

  // Writes every record into the stream made by MakeWorkbookStream and
  // finishes the file, renaming it into place. False when no stream is
  // open, the workbook has no sheet, or any write, close or the rename
  // fails; the file is then abandoned and an old one stays whole.
  bool Save();

  XlsCompoundFile& CompoundFile() { return file_; }

 private:
  bool WriteStream(xls::BiffWriter& out);

  xls::StringTable strings_;
  std::vector<std::unique_ptr<XlsWorksheet>> sheets_;
  XlsCompoundFile file_;
};

// The save every export makes, in the four calls' order: close an open
// file, create the compound file at the UTF-8 path, make the "Workbook"
// stream, save. True only when all of them succeed; on failure nothing new
// is left at the path.
bool SaveXlsWorkbook(XlsWorkbook& workbook, const std::string& path);
