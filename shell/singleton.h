// CSingleton<T>: the one object of T in the process, made on first use from
// any thread and deleted by an exit handler. Once made, it is read without
// taking the lock.
#pragma once

#include <atomic>
#include <cstdlib>
#include <mutex>

template <typename T>
class CSingleton {
 public:
  CSingleton(const CSingleton&) = delete;
  CSingleton& operator=(const CSingleton&) = delete;

  static T* GetInstance() {
    T* instance = instance_.load(std::memory_order_acquire);
    if (instance) return instance;
    std::lock_guard guard(lock_);
    instance = instance_.load(std::memory_order_relaxed);
    if (!instance) {
      instance = new T();
      instance_.store(instance, std::memory_order_release);
      std::atexit(&DeleteInstance);
    }
    return instance;
  }

 protected:
  CSingleton() = default;
  virtual ~CSingleton() = default;

 private:
  static void DeleteInstance() { delete instance_.exchange(nullptr, std::memory_order_acq_rel); }

  // Constant-initialised, so both are ready before any static constructor
  // can ask for the instance.
  static inline std::atomic<T*> instance_{nullptr};
  static inline std::mutex lock_;
};
