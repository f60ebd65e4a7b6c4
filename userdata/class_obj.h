// ZClassObj: one class of the signed-in teacher, owned by the user object,
// which deletes it when the class list is dropped. Its fields and its list
// of students arrive with the class model; the user object needs only to
// own and delete it.
#pragma once

class ZClassObj {
 public:
  ZClassObj() = default;
  virtual ~ZClassObj() = default;
  ZClassObj(const ZClassObj&) = delete;
  ZClassObj& operator=(const ZClassObj&) = delete;
};
