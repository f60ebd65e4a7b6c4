// Answer readers of the book operations, apart from the requests so that
// tests and the answer fuzzer can feed them any body: a service's books for
// the assignment wizard, a book's catalogue tree and a chapter's resources
// (once for the self-study pages, once for the wizard, which read the same
// answers by different rules), and the data of an exam paper. A reader that
// fails leaves the caller's list or text as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/book_records.h"
#include "service/work_info_record.h"

namespace webapi {

// The self-study catalogue: every first-level element becomes a node, with
// its children and grandchildren when their "children" are arrays; deeper
// levels are not read. Every node takes the book id. A "data" of null, a
// number, a truth value or a text holds no node and still succeeds; an
// object "data" is malformed.
bool ReadBookCataloguesAnswer(std::string_view answer, std::int32_t bookId, std::vector<CatalogueNode>& nodes);

// The self-study chapter: "data" must be an array with at least one module;
// each resource of each module becomes a record of the class and chapter,
// with its record key "class_book_chapter". A module without resources adds
// nothing.
bool ReadChapterResourcesAnswer(std::string_view answer, std::int32_t classId, std::int32_t bookId,
                                const std::string& chapterId, std::vector<WorkInfo4>& resources);

// A paper version: "data", whatever it holds, as compact JSON text.
bool ReadExaminationDataAnswer(std::string_view answer, std::string& paper);

// One page of a service's books, appended as one page record. A missing or
// null "pageList" is a page without books.
bool ReadServiceProductsAnswer(std::string_view answer, std::vector<ServiceProductPage>& pages);

// The wizard's catalogue: "data" must be an array; a first-level element is
// kept only when its "children" is an array (an empty one too). Nodes keep
// package id 0.
bool ReadCataloguesAnswer(std::string_view answer, std::vector<CatalogueNode>& nodes);

// The wizard's chapter: "data" must be an array (an empty one is a chapter
// without resources); the resources of all modules are numbered from 0 in
// answer order, and a version id "0" stands for the parent's.
bool ReadBookResourcesAnswer(std::string_view answer, std::vector<BookResourceRecord>& resources);

}  // namespace webapi
