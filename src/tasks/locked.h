#pragma once

#include <mutex>
#include <utility>

namespace tasks {

// A value that workers and the UI thread share, guarded by its record's mutex: a torn text or
// list would be a crash, not a stale value.
template <typename T>
class Locked {
 public:
  explicit Locked(std::mutex& mutex, T value = T()) : mutex_(mutex), value_(std::move(value)) {}
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  // Runs `edit` on the value under the lock (for lists edited in place).
  template <typename Edit>
  auto update(Edit&& edit) {
    std::lock_guard lock(mutex_);
    return edit(value_);
  }

 private:
  std::mutex& mutex_;
  T value_;
};

}  // namespace tasks
