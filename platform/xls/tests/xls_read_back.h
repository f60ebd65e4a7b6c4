// Reading our .xls files back in the writer's tests: the "Workbook" stream
// through libgsf's compound-file reader, its records by our own strict
// parser, and the cells as python3-xlrd and python3-olefile see them.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

namespace xls_test {

// The "Workbook" stream of the file; empty when it cannot be read.
std::string ReadWorkbookStream(const std::string& path);

struct Record {
  std::uint16_t type = 0;
  std::size_t offset = 0;  // of the record header in the stream
  std::string body;
};
// The records up to the last EOF; stops (and says so in error) at a record
// that runs past the end. Zeros after the last EOF are the padding.
std::vector<Record> ParseRecords(const std::string& stream, std::string* error);

std::uint16_t U16(const std::string& bytes, std::size_t at);
std::uint32_t U32(const std::string& bytes, std::size_t at);

// The shared strings as a strict reader takes them from SST and its
// CONTINUE records, in UTF-8, with every breach of the continuation rules
// listed in problems: a record over 8,224 bytes, a string header split or
// left without its first character, a CONTINUE in the characters without
// the encoding byte, a surrogate pair split across records, an EXTSST
// offset that does not point at its string.
struct SharedStrings {
  std::vector<std::string> texts;
  std::vector<bool> wide;            // stored as UTF-16 rather than one byte
  std::vector<std::size_t> record_of;  // 0 = SST, n = the n-th CONTINUE
  std::vector<std::size_t> record_lengths;
  std::uint32_t total = 0;
  std::vector<std::string> problems;
};
SharedStrings ReadSharedStrings(const std::vector<Record>& records);

// Runs a program (no shell), keeping its pid until it ends; its standard
// output in out. The exit code, or -1 when it could not run or was killed.
int RunProgram(const std::vector<std::string>& argv, std::string* out);

// xls_read.py in "cells" or "ole" mode over the files, parsed; an object
// keyed by path. Null when the script failed as a whole.
Json::Value ReadWithPython(const std::string& mode, const std::vector<std::string>& paths);
// The first sheet of a file as xlrd reads it ("cells" mode); null when the
// file cannot be read.
Json::Value FirstSheet(const std::string& path);
// Cell (row, column) of such a sheet as [row, column, kind, value]; null
// when the cell is empty.
Json::Value CellAt(const Json::Value& sheet, int row, int column);

// Bytes of a file; the little-endian fields of a compound file's header.
std::string FileBytes(const std::string& path);

// Each sheet of each file converted by one headless LibreOffice (a profile
// of its own) to "<outFolder>/<file stem>-<sheet>.csv" in UTF-8; the exit
// code as RunProgram gives it.
int ConvertToCsvWithLibreOffice(const std::vector<std::string>& paths, const std::string& outFolder,
                                std::string* log);
// Rows of CSV fields; quoted fields may hold separators, quotes and newlines.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text);

}  // namespace xls_test
