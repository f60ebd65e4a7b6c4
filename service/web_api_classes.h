// Answer readers of the class, school and relation operations, apart from
// the requests so that tests and the answer fuzzer can feed them any body.
// A reader that fails leaves the caller's list or record as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "service/class_member_record.h"
#include "service/class_record.h"
#include "service/new_class_record.h"
#include "records/school_record.h"

namespace webapi {

// The class list: true when the answer is a success whose "data" is an
// array of class objects that all read; the classes of type 1 and 6 are then
// appended. A null "data" or any malformed element appends nothing.
bool ReadMyClassesAnswer(std::string_view answer, std::vector<ClassRecord>& classes);

// A class creation: "success" with created filled, or the failure text
// ("无法连接服务器", "JSON解析错误", "服务器应答格式错误", "数据为空" for a
// null "data", or the service's refusal text).
std::string ReadCreateClassAnswer(std::string_view answer, NewClassRecord& created);

// The teacher's schools, every field of each.
bool ReadMySchoolAnswer(std::string_view answer, std::vector<SchoolRecord>& schools);

// A class's members, whatever their role.
bool ReadClassMembersAnswer(std::string_view answer, std::vector<ClassMemberRecord>& members);

// The service's "msg" once "ret", "errcode" and "msg" read, whatever they
// say; otherwise the failure text.
std::string ReadApplyClassAnswer(std::string_view answer);

// The convention's success, for calls that only need to know it.
bool ReadPlainSuccessAnswer(std::string_view answer);

// A class's details into a record the class list already filled: success
// is "ret" and "errcode" 0 with "data" present ("msg" is not compared). The
// administrator is the first member marked as one; without such a member
// adminName and adminUserId keep what they held.
bool ReadClassDetailsAnswer(std::string_view answer, ClassRecord& record);

}  // namespace webapi
