// The process-wide cache of unit-test reference answers, keyed by the
// answer code id. The correction tasks fill it; the program empties it once
// at shutdown (ClearGlobalIdObjectMap). Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "correct/unit_test_result.h"

// Keeps the answers of a code id, replacing what was kept for it.
void PutGlobalIdObject(std::int32_t codeId, std::unique_ptr<UnitTestCorrectResult> answers);
// The answers kept for the code id, or null.
std::shared_ptr<const UnitTestCorrectResult> FindGlobalIdObject(std::int32_t codeId);
std::size_t GlobalIdObjectCount();
// Deletes every kept object and empties the cache.
void ClearGlobalIdObjectMap();
