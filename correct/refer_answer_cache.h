// The process-wide cache of unit-test reference answers, keyed by the
// answer code id. The correction tasks fill it; the program empties it once
// at shutdown (ClearGlobalIdObjectMap). Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "records/unit_test_result.h"

// Keeps the answers of a code id, replacing what was kept for it.
void PutGlobalIdObject(std::int32_t codeId, std::unique_ptr<UnitTestCorrectResult> answers);
// The answers kept for the code id, or null.
std::shared_ptr<const UnitTestCorrectResult> FindGlobalIdObject(std::int32_t codeId);
std::size_t GlobalIdObjectCount();
// Deletes every kept object and empties the cache.
void ClearGlobalIdObjectMap();

// The paper's reference answers as the corrections and the marking pages
// use the cache: kept in the ReferAnswer of the entry.
// Copies the cached answers of codeId into answers: 1, or 0 (answers left
// as they were) when none are cached.
int LookupCachedReferAnswers(std::int32_t codeId, sReferAnswer_DanYuanCeShi& answers);
// Caches a copy of answers under codeId, replacing an older copy.
void CacheReferAnswers(std::int32_t codeId, const sReferAnswer_DanYuanCeShi& answers);
