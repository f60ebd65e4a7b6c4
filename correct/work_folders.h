// Where one submission's files live under the data path
// (<work root>/<project name>/Data/<teacher>/...), read from its DoWorkRecord.
// teacherId is the signed-in teacher, whose data folder holds the work.
#pragma once

#include <cstdint>
#include <string>

struct DoWorkRecord;

// By eWorkType, followed by "/" and GetStringMd5 of strDoWorkPackageUrl:
//   1: <data path>/<teacher>/MyJob/<strWorkId>/<strVersionId>/<nUserId>
//   2: <data path>/<teacher>/UnitTest/<nClassID>/<nCodeId>
//   3: <data path>/<teacher>/AutoLearning/<strWorkId>/<strVersionId>/<nUserId>
// Empty for any other work type, and when strWorkId or strVersionId is not a
// plain folder name (empty, ".", "..", or holding '/', '\' or NUL), so a
// value from the service never leads outside the data folder.
std::string GetStudentWorkFolder(std::int32_t teacherId, const DoWorkRecord& record);

// <student work folder>/Doodle.png; empty when the folder is.
std::string GetDoodleImagePath(std::int32_t teacherId, const DoWorkRecord& record);
