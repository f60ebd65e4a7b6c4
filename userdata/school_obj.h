// ZSchoolObj: one school of the teacher, a copy of the service's record,
// owned by the user object. It holds no classes.
#pragma once

#include "records/school_record.h"

class ZSchoolObj {
 public:
  explicit ZSchoolObj(const SchoolRecord& record) : record_(record) {}
  const SchoolRecord& GetRecord() const { return record_; }

 private:
  SchoolRecord record_;
};
