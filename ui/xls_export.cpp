/*
 * Produces the teacher's .xls exports in three steps that ExportXlsBlockTable runs in order.
 * XlsExportFileName cleans and shortens the offered name. AskXlsExportPath runs the save dialog,
 * adds the ".xls" ending, and asks itself about replacing when the dialog checked another name.
 * WriteXlsBlockTable lays out one worksheet in blocks and saves it. The export ends with a
 * one-second toast, or silently after a cancel, a refused replacement or a refused sheet name.
 */
#include "ui/xls_export.h"

#include <sys/stat.h>

#include "platform/desktop/file_dialog.h"
#include "platform/desktop/message_box.h"
#include "platform/xls/xls_workbook.h"
#include "shell/helpers_text.h"
#include "ui/auto_msg_box.h"

namespace {

// Label and pattern separated by '|' and closed by "||"; ParseFilterString turns it into one label
// and pattern pair.
constexpr char kExportFilter[] = "Excel表格 (*.xls)|*.xls||";
// Limit in bytes, not characters; XlsExportFileName backs up to a character boundary to stay
// within it.
constexpr std::size_t kMostFileNameBytes = 255;
constexpr UINT kToastMs = 1000;
constexpr char kReplaceQuestion[] = "文件已存在，是否替换？";

// Any entry counts, a dangling link too: writing there replaces it as well.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// A position the sheet gives no cell for is skipped without an error.
void SetCell(XlsWorksheet& sheet, int row, int column, const XlsTableCell& value) {
  XlsCell* cell = sheet.Cell(row, column);
  if (!cell) return;
  if (const auto* text = std::get_if<std::string>(&value))
    cell->SetWString(*text);
  else
    cell->SetInteger(std::get<std::int32_t>(value));
}

// Block k starts at column k*width. The loop runs while block*per is below the count, so 45 rows
// make blocks 0, 1 and 2, and no rows make none, headers included.
void WriteBlocks(XlsWorksheet& sheet, const XlsBlockTable& table) {
  const int width = static_cast<int>(table.headers.size());
  const int count = static_cast<int>(table.rows.size());
  const int per = XlsBlockTable::kRowsPerBlock;
  for (int block = 0; block * per < count; ++block) {
    const int left = block * width;
    for (int c = 0; c < width; ++c) SetCell(sheet, 1, left + c, table.headers[c]);
    for (int i = block * per; i < count && i < (block + 1) * per; ++i) {
      const std::vector<XlsTableCell>& row = table.rows[i];
      // Cells beyond the header count are dropped; a short row leaves its last cells empty.
      for (int c = 0; c < width && c < static_cast<int>(row.size()); ++c)
        SetCell(sheet, 2 + i - block * per, left + c, row[c]);
    }
  }
}

}  // namespace

XlsExportResult WriteXlsBlockTable(const XlsBlockTable& table, const std::string& path) {
  XlsWorkbook book;
  XlsWorksheet* sheet = book.AddWorksheet(table.sheetName);
  // A sheet name the workbook refuses gives kNoSheet, which ExportXlsBlockTable ends on without a
  // toast.
  if (!sheet) return XlsExportResult::kNoSheet;
  SetCell(*sheet, 0, 0, table.title);
  WriteBlocks(*sheet, table);
  return SaveXlsWorkbook(book, path) ? XlsExportResult::kSaved : XlsExportResult::kFailed;
}

std::string XlsExportFileName(const std::string& name) {
  // WithDefaultExtension returns the name unchanged only when it already ends in ".xls". The last
  // four bytes are then that ending, in the case it was typed.
  const bool hasExtension = desktop::WithDefaultExtension(name, "xls") == name;
  const std::string extension = hasExtension ? name.substr(name.size() - 4) : std::string();
  std::string stem = name.substr(0, name.size() - extension.size());
  RemoveInvalidFileNameChars(stem);
  const std::size_t room = kMostFileNameBytes - extension.size();
  if (stem.size() > room) {
    // Backs up while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so the cut falls
    // just before a lead byte.
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + extension;
}

std::optional<std::string> AskXlsExportPath(const std::string& defaultFileName, HWND owner) {
  desktop::FileDialogRequest request;
  request.kind = desktop::FileDialogKind::kSave;
  request.filters = desktop::ParseFilterString(kExportFilter);
  request.owner = owner;
  request.defaultName = defaultFileName;
  request.defaultExtension = "xls";
  request.flags = desktop::OFN_OVERWRITEPROMPT | desktop::OFN_HIDEREADONLY;
  const desktop::FileDialogResult chosen = desktop::ShowFileDialog(request);
  // Cancelling the dialog gives no path.
  if (!chosen.ok) return std::nullopt;
  const std::string path = desktop::WithDefaultExtension(chosen.path, "xls");
  // The dialog asked, if at all, about the name it checked: the file written
  // is another once the ending is added, or once GTK completed the name.
  if (path != chosen.replaceAsked && Exists(path)) {
    desktop::MessageBoxRequest question;
    question.owner = owner;
    question.title = "提示";
    question.text = kReplaceQuestion;
    question.type = desktop::MB_YESNO;
    // Any answer but Yes, closing the box included, abandons the export.
    if (desktop::ShowStandardMessageBox(question) != desktop::IDYES) return std::nullopt;
  }
  return path;
}

void ExportXlsBlockTable(HWND toastOwner, const std::string& defaultFileName, const XlsBlockTable& table) {
  // The name is cleaned before the dialog sees it, so the dialog only ever offers a valid name.
  const std::optional<std::string> path = AskXlsExportPath(XlsExportFileName(defaultFileName), toastOwner);
  if (!path) return;
  const XlsExportResult result = WriteXlsBlockTable(table, *path);
  // The workbook refused the sheet name: nothing was written and no toast is shown.
  if (result == XlsExportResult::kNoSheet) return;
  ShowAutoMessage(toastOwner, result == XlsExportResult::kSaved ? "导出Excel成功" : "导出Excel失败", kToastMs);
}
