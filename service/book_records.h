// Records of books and their content: a page of a service's books, a node
// of a book's catalogue tree and one resource of a chapter as the
// assignment wizard keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/service_product_record.h"

// One page of a service's books.
struct ServiceProductPage {
  std::int32_t page = 0;
  std::int32_t pageCount = 0;
  std::int32_t totalCount = 0;
  std::vector<ServiceProductRecord> products;

  bool operator==(const ServiceProductPage&) const = default;
};

// A node of a book's catalogue (unit, chapter, section); at most three
// levels are read.
struct CatalogueNode {
  std::string id;
  std::string name;
  std::string downLoadUrl;
  std::string note;
  std::int32_t packageId = 0;  // the book, set by the self-study reader only
  std::vector<CatalogueNode> children;

  bool operator==(const CatalogueNode&) const = default;
};

// One resource of a chapter, with the settings the wizard adds to it.
struct BookResourceRecord {
  std::string packageCatalogueId;
  std::int32_t moduleId = 0;  // 10 follow-reading, 15 listening-speaking, 123 video, 124 online answer
  std::string moduleName;     // heading of the resource's group
  std::string parentVersionId;
  std::string versionId;      // the parent version when the service answers "0"
  std::string resourceName;
  std::string resourceType;   // the kind of resource, a GUID text
  bool flag1 = false;         // carried for the wizard, not read by it
  bool flag2 = false;
  std::int32_t position = -1;  // place in the chapter's answer, from 0 over all modules
  std::int32_t speekingType = 1;
  std::int32_t readTimes = 1;
  std::string checkedSections;

  bool operator==(const BookResourceRecord&) const = default;

  // The same resource of the book, whatever the wizard's settings on it:
  // every lookup of a chosen resource goes through this test.
  bool SameResource(const BookResourceRecord& other) const {
    return packageCatalogueId == other.packageCatalogueId && moduleId == other.moduleId &&
           moduleName == other.moduleName && parentVersionId == other.parentVersionId &&
           versionId == other.versionId && resourceName == other.resourceName &&
           resourceType == other.resourceType;
  }
};
