/*
 * Output is written to the final path plus the suffix, which is registered for interrupt cleanup
 * at construction. Commit renames the file over the final path and disarms the cleanup;
 * destruction without Commit removes the file.
 */
#include "temp_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "interrupt_cleanup.h"
#include "media_error.h"

namespace media {

TempOutput::TempOutput(std::string finalPath, const std::string& suffix)
    : final_(std::move(finalPath)), path_(final_ + suffix) {
  ArmInterruptCleanup(path_);
}

TempOutput::~TempOutput() {
  if (committed_) return;
  std::remove(path_.c_str());
  DisarmInterruptCleanup();
}

void TempOutput::Commit() {
  if (std::rename(path_.c_str(), final_.c_str()) != 0)
    throw MediaError("cannot rename " + path_ + " to " + final_ + ": " + std::strerror(errno));
  committed_ = true;
  DisarmInterruptCleanup();
}

}  // namespace media
