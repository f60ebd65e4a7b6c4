// The workbook, its sheets and cells, and the "Workbook" stream they make.
//
// Save sizes everything first (the globals name each sheet's offset) and
// then writes record by record through a small buffer, so the stream never
// exists twice in memory. Stream layout:
//   globals  BOF, CODEPAGE 1200, WINDOW1, FONT, 15 style XFs and one cell
//            XF, STYLE, BOUNDSHEET8 per sheet, SST (+ CONTINUE), EXTSST, EOF
//   sheet    BOF, WSBOOL, DIMENSIONS, per 32 rows their ROWs then their
//            cells (LABELSST, RK, NUMBER, BOOLERR), WINDOW2, EOF
//   zeros    up to 4,096 bytes
#include "platform/xls/xls_workbook.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/xls/biff_writer.h"
#include "platform/xls/xls_text.h"

namespace xls {

std::uint32_t StringTable::Intern(const std::u16string& units) {
  const bool wide = std::any_of(units.begin(), units.end(), [](char16_t u) { return u >= 0x100; });
  std::string entry;
  entry.reserve(1 + units.size() * (wide ? 2 : 1));
  entry.push_back(wide ? 1 : 0);
  for (char16_t u : units) {
    entry.push_back(static_cast<char>(u & 0xFF));
    if (wide) entry.push_back(static_cast<char>(u >> 8));
  }
  if (auto found = index_.find(entry); found != index_.end()) return found->second;
  const auto index = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(std::move(entry));
  index_.emplace(std::string_view(entries_.back()), index);
  references_.push_back(0);
  return index;
}

}  // namespace xls

namespace {

using xls::BiffWriter;

// The cell format every cell uses: the first after the 15 style formats.
constexpr std::uint16_t kCellXf = 15;
constexpr int kRowsPerBlock = 32;

std::size_t CellRecordSize(XlsCell::Kind kind) {
  switch (kind) {
    case XlsCell::Kind::kText: return 4 + 10;
    case XlsCell::Kind::kRk: return 4 + 10;
    case XlsCell::Kind::kNumber: return 4 + 14;
    case XlsCell::Kind::kNumError: return 4 + 8;
    case XlsCell::Kind::kEmpty: break;
  }
  return 0;
}

bool IsWide(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(), [](char16_t u) { return u >= 0x100; });
}

void WriteBof(BiffWriter& out, std::uint16_t kind) {
  out.Header(xls::kBof, 16);
  out.U16(0x0600);  // BIFF8
  out.U16(kind);
  out.U16(0x0DBB);  // build
  out.U16(0x07CC);  // year
  out.U32(0);       // file history flags
  out.U32(0x0006);  // lowest version that can read every record
}

// The text of a BOUNDSHEET8 name: count, encoding byte, characters.
void WriteShortString(BiffWriter& out, const std::u16string& text) {
  const bool wide = IsWide(text);
  out.U8(static_cast<std::uint8_t>(text.size()));
  out.U8(wide ? 1 : 0);
  for (char16_t u : text) {
    if (wide) {
      out.U16(u);
    } else {
      out.U8(static_cast<std::uint8_t>(u));
    }
  }
}

// A style XF (cell XF when style is false): font 0, format 0, bottom
// aligned, default colours.
void WriteXf(BiffWriter& out, bool style, std::uint8_t unused_attributes) {
  out.Header(xls::kXf, 20);
  out.U16(0);                              // font
  out.U16(0);                              // number format
  out.U16(style ? 0xFFF5 : 0x0001);        // locked; style XFs have no parent
  out.U8(0x20);                            // bottom aligned
  out.U8(0);                               // rotation
  out.U8(0);                               // indent
  out.U8(unused_attributes);
  out.U32(0);                              // borders
  out.U32(0);
  out.U16(0x20C0);                         // pattern colours 64 and 65
}

struct SheetExtent {
  int first_row = 0, last_row = -1, first_column = 0, last_column = -1;
};

}  // namespace

// --- cells -------------------------------------------------------------

void XlsCell::Clear() {
  if (kind_ == Kind::kText) strings_->DropReference(string_);
  kind_ = Kind::kEmpty;
}

void XlsCell::SetWString(std::string_view utf8) {
  const std::u16string units = xls::Utf8ToUtf16(utf8, xls::kMaxCellUnits);
  if (units.empty()) {
    Clear();
    return;
  }
  const std::uint32_t index = strings_->Intern(units);
  strings_->AddReference(index);
  Clear();
  kind_ = Kind::kText;
  string_ = index;
}

void XlsCell::SetInteger(std::int32_t value) { SetDouble(static_cast<double>(value)); }

void XlsCell::SetDouble(double value) {
  Clear();
  if (!std::isfinite(value)) {
    kind_ = Kind::kNumError;
  } else if (auto rk = xls::EncodeRk(value)) {
    kind_ = Kind::kRk;
    rk_ = *rk;
  } else {
    kind_ = Kind::kNumber;
    number_ = value;
  }
}

// --- sheets ------------------------------------------------------------

XlsCell* XlsWorksheet::Cell(int row, int column) {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return nullptr;
  if (rows_.size() <= static_cast<std::size_t>(row)) rows_.resize(row + 1);
  std::vector<std::uint32_t>& list = rows_[row];
  auto make = [&](std::vector<std::uint32_t>::iterator where) {
    const auto index = static_cast<std::uint32_t>(cells_.size());
    cells_.push_back(XlsCell(strings_, static_cast<std::uint8_t>(column)));
    list.insert(where, index);
    return &cells_.back();
  };
  // Exports fill rows left to right, so the new cell usually goes last.
  if (list.empty() || cells_[list.back()].column_ < column) return make(list.end());
  auto at = std::lower_bound(list.begin(), list.end(), column, [this](std::uint32_t index, int c) {
    return cells_[index].column_ < c;
  });
  if (at != list.end() && cells_[*at].column_ == column) return &cells_[*at];
  return make(at);
}

std::string XlsWorksheet::Name() const { return xls::Utf16ToUtf8(name_); }

std::uint64_t XlsWorksheet::StreamSize() const {
  std::uint64_t size = 20 + 6 + 18 + 22 + 4;  // BOF, WSBOOL, DIMENSIONS, WINDOW2, EOF
  for (const auto& row : rows_) {
    bool used = false;
    for (std::uint32_t index : row) {
      const std::size_t cell = CellRecordSize(cells_[index].kind_);
      size += cell;
      used = used || cell != 0;
    }
    if (used) size += 4 + 16;
  }
  return size;
}

bool XlsWorksheet::Write(BiffWriter& out, bool first) const {
  // Rows, and the columns they span, counting only cells that hold a value.
  SheetExtent extent;
  std::vector<std::pair<int, int>> spans(rows_.size(), {-1, -1});
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    for (std::uint32_t index : rows_[r]) {
      const XlsCell& cell = cells_[index];
      if (cell.kind_ == XlsCell::Kind::kEmpty) continue;
      auto& span = spans[r];
      if (span.first < 0) span.first = cell.column_;
      span.second = cell.column_;
    }
    if (spans[r].first < 0) continue;
    if (extent.last_row < 0) {
      extent.first_row = static_cast<int>(r);
      extent.first_column = spans[r].first;
      extent.last_column = spans[r].second;
    }
    extent.last_row = static_cast<int>(r);
    extent.first_column = std::min(extent.first_column, spans[r].first);
    extent.last_column = std::max(extent.last_column, spans[r].second);
  }

  WriteBof(out, 0x0010);
  out.Header(xls::kWsBool, 2);
  out.U16(0x04C1);  // outline symbols below and right, automatic page breaks
  out.Header(xls::kDimensions, 14);
  out.U32(static_cast<std::uint32_t>(extent.first_row));
  out.U32(static_cast<std::uint32_t>(extent.last_row + 1));
  out.U16(static_cast<std::uint16_t>(extent.first_column));
  out.U16(static_cast<std::uint16_t>(extent.last_column + 1));
  out.U16(0);

  for (std::size_t block = 0; block < rows_.size(); block += kRowsPerBlock) {
    const std::size_t end = std::min(rows_.size(), block + kRowsPerBlock);
    for (std::size_t r = block; r < end; ++r) {
      if (spans[r].first < 0) continue;
      out.Header(xls::kRow, 16);
      out.U16(static_cast<std::uint16_t>(r));
      out.U16(static_cast<std::uint16_t>(spans[r].first));
      out.U16(static_cast<std::uint16_t>(spans[r].second + 1));
      out.U16(0x00FF);  // default height
      out.U16(0);
      out.U16(0);
      out.U16(0x0100);
      out.U16(kCellXf);
    }
    for (std::size_t r = block; r < end; ++r) {
      for (std::uint32_t index : rows_[r]) {
        const XlsCell& cell = cells_[index];
        const auto row = static_cast<std::uint16_t>(r);
        switch (cell.kind_) {
          case XlsCell::Kind::kEmpty:
            continue;
          case XlsCell::Kind::kText:
            out.Header(xls::kLabelSst, 10);
            out.U16(row);
            out.U16(cell.column_);
            out.U16(kCellXf);
            out.U32(cell.string_);  // already renumbered by the workbook
            break;
          case XlsCell::Kind::kRk:
            out.Header(xls::kRk, 10);
            out.U16(row);
            out.U16(cell.column_);
            out.U16(kCellXf);
            out.U32(cell.rk_);
            break;
          case XlsCell::Kind::kNumber:
            out.Header(xls::kNumber, 14);
            out.U16(row);
            out.U16(cell.column_);
            out.U16(kCellXf);
            out.F64(cell.number_);
            break;
          case XlsCell::Kind::kNumError:
            out.Header(xls::kBoolErr, 8);
            out.U16(row);
            out.U16(cell.column_);
            out.U16(kCellXf);
            out.U8(0x24);  // #NUM!
            out.U8(1);     // an error, not a boolean
            break;
        }
      }
    }
  }

  out.Header(xls::kWindow2, 18);
  out.U16(first ? 0x06B6 : 0x00B6);  // grid, headers, zeros; the first sheet selected
  out.U16(0);
  out.U16(0);
  out.U16(0x0040);  // header colour: automatic
  out.U16(0);
  out.U16(0);
  out.U16(0);
  out.U16(0);
  out.U16(0);
  out.Header(xls::kEof, 0);
  return !out.failed();
}

// --- workbook ----------------------------------------------------------

XlsWorkbook::XlsWorkbook() = default;
XlsWorkbook::~XlsWorkbook() = default;

XlsWorksheet* XlsWorkbook::AddWorksheet(std::string_view utf8_name) {
  auto exists = [this](const std::u16string& name) {
    const std::u16string folded = xls::FoldCase(name);
    return std::any_of(sheets_.begin(), sheets_.end(),
                       [&](const auto& sheet) { return xls::FoldCase(sheet->name_) == folded; });
  };
  std::u16string name = xls::CleanSheetName(utf8_name);
  if (name.empty()) {
    for (std::size_t n = sheets_.size() + 1;; ++n) {
      const std::string numbered = "Sheet" + std::to_string(n);
      name.assign(numbered.begin(), numbered.end());
      if (!exists(name)) break;
    }
  }
  if (exists(name)) return nullptr;
  sheets_.push_back(std::unique_ptr<XlsWorksheet>(new XlsWorksheet(&strings_, std::move(name))));
  return sheets_.back().get();
}

bool XlsWorkbook::WriteStream(BiffWriter& out) {
  // Texts that no cell holds any more are left out and the rest numbered
  // anew, so that the table and the cells agree.
  std::vector<std::uint32_t> remap(strings_.size(), xls::kUnused);
  std::uint32_t unique = 0;
  std::uint64_t total = 0;
  for (std::uint32_t i = 0; i < strings_.size(); ++i) {
    if (strings_.References(i) == 0) continue;
    remap[i] = unique++;
    total += strings_.References(i);
  }
  const xls::SstLayout sst = xls::LayOutSst(strings_, remap);

  std::uint64_t position = 20 + 6 + 22 + 25 + 16 * 24 + 8;
  for (const auto& sheet : sheets_) position += 4 + 8 + sheet->name_.size() * (IsWide(sheet->name_) ? 2 : 1);
  const std::uint64_t sst_start = position;
  position += sst.total_size + 4 + 2 + 8 * sst.buckets.size() + 4;
  std::vector<std::uint64_t> offsets;
  for (const auto& sheet : sheets_) {
    offsets.push_back(position);
    position += sheet->StreamSize();
  }
  if (position > std::numeric_limits<std::uint32_t>::max() || total > std::numeric_limits<std::uint32_t>::max()) {
    return false;  // BIFF8 offsets are 32-bit
  }

  // Cells name their texts by table index; renumber them for the write
  // and back afterwards, so the workbook can be changed and saved again.
  auto renumber = [this](const std::vector<std::uint32_t>& map) {
    for (auto& sheet : sheets_) {
      for (XlsCell& cell : sheet->cells_) {
        if (cell.kind_ == XlsCell::Kind::kText) cell.string_ = map[cell.string_];
      }
    }
  };
  std::vector<std::uint32_t> back(unique);
  bool identity = true;
  for (std::uint32_t i = 0; i < remap.size(); ++i) {
    if (remap[i] == xls::kUnused) continue;
    back[remap[i]] = i;
    identity = identity && remap[i] == i;
  }
  if (!identity) renumber(remap);

  WriteBof(out, 0x0005);
  out.Header(xls::kCodePage, 2);
  out.U16(1200);  // UTF-16
  out.Header(xls::kWindow1, 18);
  out.U16(0);       // left
  out.U16(0);       // top
  out.U16(0x3840);  // width
  out.U16(0x2580);  // height
  out.U16(0x0038);  // scroll bars and sheet tabs shown
  out.U16(0);       // active sheet
  out.U16(0);       // first visible tab
  out.U16(1);       // selected sheets
  out.U16(0x0258);  // tab bar width ratio
  out.Header(xls::kFont, 21);
  out.U16(200);     // 10 points
  out.U16(0);
  out.U16(0x7FFF);  // automatic colour
  out.U16(400);     // normal weight
  out.U16(0);
  out.U8(0);
  out.U8(0);
  out.U8(0);
  out.U8(0);
  out.U8(5);
  out.U8(0);
  out.Bytes("Arial", 5);
  WriteXf(out, true, 0x00);
  for (int i = 1; i < 15; ++i) WriteXf(out, true, 0xF4);
  WriteXf(out, false, 0x00);
  out.Header(xls::kStyle, 4);
  out.U16(0x8000);  // built-in style on XF 0
  out.U8(0);        // "Normal"
  out.U8(0xFF);
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    const std::u16string& name = sheets_[i]->name_;
    out.Header(xls::kBoundSheet8, 8 + name.size() * (IsWide(name) ? 2 : 1));
    out.U32(static_cast<std::uint32_t>(offsets[i]));
    out.U8(0);  // visible
    out.U8(0);  // worksheet
    WriteShortString(out, name);
  }
  bool ok = out.position() == sst_start;
  xls::WriteSst(out, strings_, remap, sst, static_cast<std::uint32_t>(total));
  out.Header(xls::kExtSst, 2 + 8 * sst.buckets.size());
  out.U16(sst.strings_per_bucket);
  for (const auto& bucket : sst.buckets) {
    out.U32(static_cast<std::uint32_t>(sst_start + bucket.offset));
    out.U16(bucket.in_record);
    out.U16(0);
  }
  out.Header(xls::kEof, 0);
  for (std::size_t i = 0; i < sheets_.size() && ok; ++i) {
    ok = out.position() == offsets[i] && sheets_[i]->Write(out, i == 0);
  }
  ok = ok && out.position() == position;
  if (out.position() < xls::kMinStreamSize) out.Zeros(xls::kMinStreamSize - out.position());
  if (!identity) renumber(back);
  return ok && !out.failed();
}

namespace {

// Hands the writer's bytes to a function: the workbook's save passes one
// that writes into its compound file.
template <class Function>
class FunctionSink : public xls::BiffSink {
 public:
  explicit FunctionSink(Function function) : function_(std::move(function)) {}
  bool Write(const std::uint8_t* bytes, std::size_t size) override { return function_(bytes, size); }

 private:
  Function function_;
};

}  // namespace

bool XlsWorkbook::Save() {
  if (!file_.HasWorkbookStream()) {
    file_.Abandon("the workbook stream was not made");
    return false;
  }
  if (sheets_.empty()) {
    file_.Abandon("a workbook needs at least one sheet");
    return false;
  }
  FunctionSink sink([this](const std::uint8_t* bytes, std::size_t size) { return file_.WriteStream(bytes, size); });
  BiffWriter out(sink);
  const bool written = WriteStream(out) && out.Flush();
  if (!written) {
    file_.Abandon("writing the workbook stream failed");
    return false;
  }
  return file_.Finish();
}

bool SaveXlsWorkbook(XlsWorkbook& workbook, const std::string& path) {
  XlsCompoundFile& file = workbook.CompoundFile();
  if (file.IsOpen()) file.Close();
  const bool created = file.Create(path);
  const bool stream = file.MakeWorkbookStream() == 1;
  const bool saved = workbook.Save();
  file.Close();  // nothing left after a successful save; throws a failed one away
  return created && stream && saved;
}
