// The class cache: one process-wide list of the teacher's classes, each with
// a copy of its students, for the class windows and the assignment wizard.
//
// Every read and change takes the one cache lock. Server calls never run
// under it: the load fetches first and appends each finished class; the
// student and refresh operations call the service outside the lock and apply
// the result under it, so a UI-thread reader never waits on the network nor
// sees a half-refreshed class. Callers only ever receive copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "service/class_record.h"
#include "userdata/class_obj.h"

struct ClassCacheStudent {
  ZStudentObj member;
  std::uint8_t flag = 0;  // always 0
};

struct ClassCacheEntry {
  ClassRecord classRecord;
  std::string text;
  std::uint8_t firstFlag = 0;
  std::uint8_t secondFlag = 0;  // 1 once the entry is placed by a load or a created class
  std::vector<ClassCacheStudent> students;
};

struct ClassCacheLoadResult {
  bool ok = false;
  // The teacher has no class: the caller tells the teacher on its UI thread
  // ("您没有班级"); the load itself shows no window.
  bool noClasses = false;
};

// Appends one entry per class of the user object, fetching the members
// again when refresh is set. The cache is not emptied first.
ClassCacheLoadResult LoadClassCache(bool refresh);
void ClearClassCache();

std::size_t GetCachedClassCount();
// False when index is past the end; the class is copied out otherwise.
bool GetCachedClassAt(std::size_t index, ClassRecord& out);
bool GetCachedClassById(std::int32_t classId, ClassRecord& out);
// 0 when no entry has the class id.
std::size_t GetCachedStudentCount(std::int32_t classId);
// Copies of the cached students of a class, in order; empty when unknown.
std::vector<ZStudentObj> GetCachedStudents(std::int32_t classId);

std::unique_ptr<ClassCacheEntry> MakeClassCacheEntry(const ClassRecord& record);
void AddCachedClass(std::unique_ptr<ClassCacheEntry> entry);
// Looks the user up at the service and appends a student (user id and name)
// to every entry of the class that does not hold him yet. A failed look-up
// keeps the known user id with an empty name.
void AddCachedStudent(std::int32_t classId, std::int32_t userId);
// Removes the student at the service, then from every entry of the class;
// false (student kept) when the service refused or no cached class holds
// that student, in which case the service is not asked.
bool KickOutCachedStudent(std::int32_t classId, std::int32_t userId);
// Fetches one class's members again and rebuilds its cached students.
void RefreshCachedClass(std::int32_t classId);
