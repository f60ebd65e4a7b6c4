// The relation cache: the per-user SQLite file "userrelation.db" that keeps
// the last answers of the service about the teacher's schools, classes,
// class members, students and their service state, one JSON text per key.
// The web service client stores an answer here after a successful online
// call and reads it back as its answer offline.
//
// One process-wide connection (UserRelationDb) serves every thread; each
// routine holds its lock for the whole call. Failures are silent by design
// (the caches are a convenience): a failed save leaves the stored row as it
// was, a failed load answers the empty text. Saves report success for
// callers that care.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "store/locked_db_obj.h"

ZLockedDbObj& UserRelationDb();

// <data path>/<user id>/userrelation.db
std::string GetUserRelationDbPath(std::int32_t userId);

// Creates the user's folder, opens the file (closing a file open before)
// and creates the missing tables. False when the file could not be opened
// or its tables made; later routines then fail until the next opening.
bool OpenUserRelationDb(std::int32_t userId, const std::string& key = {});
void CloseUserRelationDb();
bool CreateUserRelationTables();

// The teacher's schools and classes, keyed by the teacher's user id; a
// class's members and details by class id; a student's details by the
// student's user id. Saving an empty text keeps the stored row, except for
// the class details, which store it.
bool SaveSchoolListJson(std::int32_t userId, const std::string& json);
std::string LoadSchoolListJson(std::int32_t userId);
bool SaveMyClassListJson(std::int32_t userId, const std::string& json);
std::string LoadMyClassListJson(std::int32_t userId);
bool SaveStudentListJson(std::int32_t classId, const std::string& json);
std::string LoadStudentListJson(std::int32_t classId);
bool SaveStudentInfoJson(std::int32_t userId, const std::string& json);
std::string LoadStudentInfoJson(std::int32_t userId);
bool SaveClassInfoJson(std::int32_t classId, const std::string& json);
std::string LoadClassInfoJson(std::int32_t classId);

// One user's element of the service-state answer per user id, all stored in
// one transaction. An empty map writes nothing.
bool SaveUserServicesJson(const std::map<std::int32_t, std::string>& servicesByUser);
// Rebuilds the service-state answer for the users of a comma-separated id
// list (one trailing comma allowed): {"data":[...],"errcode":0,"msg":
// "success","ret":0}, compact, UTF-8. Stored texts that are not JSON are left
// out; with no stored user, or a list that is not decimal ids, the answer
// has no "data".
std::string LoadUserServicesJson(const std::string& userIdList);
