// What the teacher has chosen so far in the assignment wizard, shared by its
// five pages. One object per process, built on first use; every member is
// written and read on the UI thread (page 3's worker gets copies of what it
// needs in its request, never a reference into this object).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/book_records.h"
#include "service/service_product_record.h"

// One chosen class or student: the option's text and its user data (the
// decimal class or student id).
struct TargetEntry {
  std::string name;
  std::string id;

  bool operator==(const TargetEntry&) const = default;
};

struct HomeworkSelection {
  static constexpr std::int32_t kNoTargets = -1;
  static constexpr std::int32_t kStudentsOfOneClass = 0;
  static constexpr std::int32_t kWholeClasses = 1;

  static HomeworkSelection& Get();

  // Cleared by every reset of the wizard.
  std::int32_t publishType = kNoTargets;
  std::vector<TargetEntry> classes;   // whole classes, or the one class of the students
  std::vector<TargetEntry> students;  // only for kStudentsOfOneClass
  // Kept until page 3 replaces them.
  std::string targetSummary;
  std::string bookName;
  ServiceProductRecord book;
  CatalogueNode chapter;
  std::vector<BookResourceRecord> resources;  // in the order they were ticked

  // The first chosen resource that is the same resource, or null.
  BookResourceRecord* FindResource(const BookResourceRecord& resource);
  // Empties the targets (the first group); the book and its resources stay.
  void ClearTargets();
};
