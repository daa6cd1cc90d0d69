#include "tasks/file_base.h"

#include <algorithm>

namespace tasks {
namespace {

void Join(QString* name, const QString& separator, const QString& part) {
  *name = name->isEmpty() ? part : *name + separator + part;
}

}  // namespace

QString ComposeFileBase(const Rmusic& task, bool withId, bool withSource) {
  QString name;
  if (withId) name = task.ClipId.get();
  if (withSource) Join(&name, ".", task.SourceName.get());
  Join(&name, "-", task.Title.get());
  return name;
}

QString StrippedBase(const QString& fileBase) {
  return fileBase.left(std::max<qsizetype>(0, fileBase.size() - 5));
}

}  // namespace tasks
