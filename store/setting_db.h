// The two small per-user SQLite files beside the relation cache:
//
// "Setting.db" keeps the default school the create-class window offers
// first. One process-wide connection (SettingDb) opened by every sign-in;
// each routine holds its lock for the whole call.
//
// "Upload.db" remembers, per submission and image kind ("B卡", "C卡",
// "涂鸦"), the address an image was uploaded to, so a repeated score upload
// does not send the same image again. Its connections belong to one upload
// on one thread and have no lock.
//
// Failures are silent by design: a failed open or statement makes
// LoadUploadUrl answer the empty text and leaves SchoolInfoFromDb's record
// as the caller filled it; failed saves leave the stored rows as they were.
// Values are bound, never spliced into SQL.
#pragma once

#include <cstdint>
#include <string>

#include "records/school_record.h"
#include "store/locked_db_obj.h"

// ---- Setting.db ------------------------------------------------------------

// The key of the one row the program uses.
inline constexpr char kDefaultSchoolKey[] = "默认学校";

ZLockedDbObj& SettingDb();

// <data path>/<user id>/Setting.db
std::string GetSettingDbPath(std::int32_t userId);

// Makes the user's folder, opens the file (closing a file open before) with
// the key (the sign-in passes the empty one) and creates its table. False
// when the file could not be opened or its table made; the other routines
// then fail silently until the next opening.
bool OpenSettingDb(std::int32_t userId, const std::string& key = {});
void CloseSettingDb();
// Creates the table when absent and adds the columns an older file lacks.
bool CreateSettingTables();

// Fills the record from the default school's row; without a row (or an
// open file) the record keeps what the caller put into it. The wrapper's
// status text of the query.
std::string SchoolInfoFromDb(SchoolRecord& school);
// Stores the record as the default school, replacing the one before.
std::string SaveDefaultSchool(const SchoolRecord& school);

// ---- Upload.db -------------------------------------------------------------

// <data path>/<user id>/Upload.db
std::string GetUploadDbPath(std::int32_t userId);

// Opens the connection at the path with the empty key, closing it first.
// SQLite's answer to the opening: 0 when open.
int ReopenDbAt(ZDbObj& db, const std::string& path);
// The same, making the file's folder when it is missing.
int OpenUploadDb(ZDbObj& db, const std::string& path);

// Remembers the address of a submission's image of one kind. Nothing is
// written when any of the three texts is empty. False when nothing was
// stored.
bool SaveUploadRecord(ZDbObj& db, const std::string& doWorkId, const std::string& describ, const std::string& url);
// The stored address, or the empty text when there is none (or no table, or
// no open file).
std::string LoadUploadUrl(ZDbObj& db, const std::string& doWorkId, const std::string& describ);
