#include "postproc/tbing.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <memory>

#include "postproc/merge_attempt.h"
#include "postproc/merge_names.h"
#include "tasks/file_base.h"
#include "tasks/status_texts.h"

namespace postproc {
namespace {

// A group waits while any task is unfinished (a task the worker has just completed is "完成" until
// the refresh tick marks it "下载完毕") or finished in a container no joiner takes.
bool IsReady(const tasks::Rmusic& task) {
  return task.Status.get() == tasks::status::kFinished &&
         IsJoinedExtension(QString::fromLatin1(task.Ext.get()));
}

}  // namespace

Tbing::Tbing(const tasks::TaskTable& table, MergeSetup setup, MergeWindow window, MergeFlags& flags)
    : table_(table), setup_(std::move(setup)), window_(std::move(window)), flags_(flags) {
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void Tbing::MergeAll() {
  flags_.mergeRunning = true;
  // Cleared however the pass ends, or no merge would ever run again.
  const std::unique_ptr<MergeFlags, void (*)(MergeFlags*)> running(
      &flags_, [](MergeFlags* flags) { flags->mergeRunning = false; });
  QStringList order;
  QHash<QString, Group> groups;
  QSet<QString> blocked;
  for (qint32 id = 0; id < table_.Count(); ++id) {
    const tasks::Rmusic& task = table_[id];
    const QString name = task.ClipId.get();
    if (!groups.contains(name)) order << name;
    groups[name] << &task;
    if (!IsReady(task)) blocked.insert(name);
  }
  for (const QString& name : order) {
    if (flags_.closing) break;
    if (name.trimmed().isEmpty() || blocked.contains(name)) continue;
    const Group& group = groups[name];
    QFile::remove(tasks::CntvCachePath(setup_.albumFolder, name, group.first()->Quality.get()));
    const bool merged = RunMergeAttempt(group, Attempt::First, setup_, window_, flags_) ||
                        RunMergeAttempt(group, Attempt::Second, setup_, window_, flags_);
    // A clip of one segment is never joined: a merged file of its name is another clip's.
    if (merged && flags_.deleteSources && group.size() > 1) DeleteSources(name, group);
  }
}

void Tbing::DeleteSources(const QString& group, const Group& tasks) {
  if (window_.uncheckGroup) window_.uncheckGroup(group);
  for (const tasks::Rmusic* task : tasks) {
    const QString file = tasks::BaseNameOf(task->FileBase.get()) + QString::fromLatin1(task->Ext.get());
    QFile::remove(setup_.albumFolder + file);
    if (!setup_.plainAlbumFolder.isEmpty()) QFile::remove(setup_.plainAlbumFolder + file);
  }
}

}  // namespace postproc
