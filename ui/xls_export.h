// The teacher's .xls exports, one procedure for all of them: a default file
// name made safe, the save dialog with the Excel filter, one worksheet with
// the title in cell (0, 0) and the rows in blocks of 20 side by side, each
// block under its own header row, and the toast that tells how it went.
//
//   XlsBlockTable table;
//   table.sheetName = "2024年03月01日-2024年03月31日";
//   table.title = "初一(5)班" + table.sheetName + "全部作业完成情况统计表";
//   table.headers = {"序号", "学生姓名", "提交作业次数"};
//   table.rows.push_back({1, std::string("李明"), 5});
//   ExportXlsBlockTable(mainWindow, table.title + ".xls", table);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/win/types.h"

// A text cell (UTF-8; empty leaves the cell empty) or an integer cell.
using XlsTableCell = std::variant<std::string, std::int32_t>;

struct XlsBlockTable {
  static constexpr int kRowsPerBlock = 20;

  std::string sheetName;
  std::string title;                             // cell (0, 0)
  std::vector<std::string> headers;              // row 1 of every block
  std::vector<std::vector<XlsTableCell>> rows;   // headers.size() cells each
};

enum class XlsExportResult { kNoSheet, kSaved, kFailed };

// Block k of w columns takes columns k*w to k*w+w-1: headers in row 1, its
// rows 20k to 20k+19 in rows 2 to 21. Without rows only the title is
// written. The file is replaced whole or not at all.
XlsExportResult WriteXlsBlockTable(const XlsBlockTable& table, const std::string& path);

// A default file name that a save dialog can offer: what file names cannot
// hold removed, the name cut on a character boundary so that it fits a file
// name's 255 bytes, an ending ".xls" (any case) kept whole.
std::string XlsExportFileName(const std::string& name);

// The save dialog with the Excel filter and the default name (already made
// safe); the chosen path, ".xls" appended unless it ends so in any case.
// The dialog asks before replacing the file as typed; when ".xls" was
// appended and that file exists, the yes/no box "文件已存在，是否替换？"
// (modal to owner) asks here. None when the teacher cancels or says no.
std::optional<std::string> AskXlsExportPath(const std::string& defaultFileName, HWND owner);

// The whole export: the default name made safe, the dialog, the workbook,
// the toast "导出Excel成功" or "导出Excel失败" over toastOwner for 1000 ms.
// Cancel, a refused replacement or a sheet the workbook refuses end it
// without a word.
void ExportXlsBlockTable(HWND toastOwner, const std::string& defaultFileName, const XlsBlockTable& table);
