// The template database: one template JSON per kind of blank card, stored
// under the upper-case MD5 of the blank card's image file. Each routine
// opens its own connection and closes it before it returns; the main
// program may replace the whole file between calls.
#pragma once

#include <string>

// path when given and not empty, else "mksd.db" in the current directory.
// Creates the file and its unused legacy tables when they are missing.
std::string GetCardDbPath(const char* path);

// The routines below return 0 on success; -3 when the SQLite wrapper
// raised, -1 for another standard exception, -2 for anything else.
int CreateCardTables(const std::string& path);
// -1 when the statement stored nothing.
int SaveTemplateJson(const std::string& path, const std::string& id, const std::string& json);
// json becomes the stored text, or empty when id has no row.
int LoadTemplateJson(const std::string& path, const std::string& id, std::string& json);

// 32 upper-case hexadecimal digits of the file's MD5; throws
// TextException "MD5 计算失败" when the file cannot be read.
std::string FileMd5Hex(const std::string& path);

// Only 'a'..'z' change; bytes above 127 are kept.
std::string ToUpperAscii(const std::string& text);

// True when text is strict JSON whose whole text is one bracketed object or
// array, the only form a stored template may take in a result.
bool IsStoredTemplateText(const std::string& text);
