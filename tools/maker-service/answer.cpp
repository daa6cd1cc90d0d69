/*
 * Reports, cuts and loads an answer's body, whether it sits in memory or in a slice of a file. A
 * file body stays on disk until LoadFile reads it in.
 */
#include "answer.h"

#include "served_files.h"

namespace maker {

size_t Answer::BodySize() const { return file ? file->length : body.size(); }

void Answer::Cut(size_t first, size_t count) {
  if (file) {
    // A file body is cut by moving the slice's offset, without reading any bytes.
    file->offset += first;
    file->length = count;
  } else {
    body = body.substr(first, count);
  }
}

void Answer::LoadFile() {
  if (!file) return;
  body = FileBytes(file->path).substr(file->offset, file->length);
  // Dropping the slice makes BodySize and Cut work on the loaded bytes from now on.
  file.reset();
}

}  // namespace maker
