#pragma once

#include <memory>
#include <vector>

#include "tasks/rmusic.h"

namespace tasks {

// All tasks of the album, indexed by `Id`. Records have stable addresses: the table only grows
// while the answer is parsed, and a record is never moved or freed before the process ends.
class TaskTable {
 public:
  qint32 Count() const { return static_cast<qint32>(records_.size()); }
  Rmusic& operator[](qint32 id) { return *records_.at(static_cast<size_t>(id)); }
  const Rmusic& operator[](qint32 id) const { return *records_.at(static_cast<size_t>(id)); }
  bool Contains(qint32 id) const { return id >= 0 && id < Count(); }

  // Takes the record, sets its `Id` to its position and returns it.
  Rmusic& Append(std::unique_ptr<Rmusic> record);

 private:
  std::vector<std::unique_ptr<Rmusic>> records_;
};

}  // namespace tasks
