/*
 * Holds reference answers in one mutex-guarded map of shared pointers, created on first use. Puts
 * replace an entry, finds hand out a shared copy of the pointer, and clearing swaps the map out
 * under the lock so that the objects are destroyed unlocked. The sReferAnswer helpers copy answers
 * into and out of an entry's ReferAnswer.
 */
#include "correct/refer_answer_cache.h"

#include <map>
#include <mutex>

namespace {

struct Cache {
  std::mutex lock;
  // Shared, so a reader's copy outlives a clear that runs meanwhile.
  std::map<std::int32_t, std::shared_ptr<const UnitTestCorrectResult>> objects;
};

Cache& GetCache() {
  static Cache cache;
  return cache;
}

}  // namespace

void PutGlobalIdObject(std::int32_t codeId, std::unique_ptr<UnitTestCorrectResult> answers) {
  Cache& cache = GetCache();
  std::lock_guard guard(cache.lock);
  // The unique_ptr becomes shared; a replaced entry lives on only while some reader still holds
  // it.
  cache.objects[codeId] = std::move(answers);
}

std::shared_ptr<const UnitTestCorrectResult> FindGlobalIdObject(std::int32_t codeId) {
  Cache& cache = GetCache();
  std::lock_guard guard(cache.lock);
  auto it = cache.objects.find(codeId);
  // The copied pointer keeps the entry alive after the lock is released.
  return it == cache.objects.end() ? nullptr : it->second;
}

std::size_t GlobalIdObjectCount() {
  Cache& cache = GetCache();
  std::lock_guard guard(cache.lock);
  return cache.objects.size();
}

void ClearGlobalIdObjectMap() {
  std::map<std::int32_t, std::shared_ptr<const UnitTestCorrectResult>> gone;
  Cache& cache = GetCache();
  {
    std::lock_guard guard(cache.lock);
    // The cache is empty once the lock is released; gone destroys the old entries when the
    // function returns.
    gone.swap(cache.objects);
  }
  // The objects are deleted here, outside the lock.
}

int LookupCachedReferAnswers(std::int32_t codeId, sReferAnswer_DanYuanCeShi& answers) {
  std::shared_ptr<const UnitTestCorrectResult> cached = FindGlobalIdObject(codeId);
  if (!cached) return 0;
  // A copy is taken, so later changes to answers do not touch the cached entry.
  answers = cached->ReferAnswer;
  return 1;
}

void CacheReferAnswers(std::int32_t codeId, const sReferAnswer_DanYuanCeShi& answers) {
  auto entry = std::make_unique<UnitTestCorrectResult>();
  entry->ReferAnswer = answers;
  PutGlobalIdObject(codeId, std::move(entry));
}
