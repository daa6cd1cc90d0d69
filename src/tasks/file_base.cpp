/*
 * Derives each task's file base, the name its files carry in the album folder, and the names built
 * from it. AssignFileBases composes a name per task and makes it fit with SafeFileBase. It
 * compares names by FileFamily, so endings the program appends cannot make two tasks share files,
 * and adds a copy number until the name is free.
 */
#include "tasks/file_base.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "platform/base64_line.h"
#include "platform/locale_codepage.h"
#include "platform/name_fit.h"

namespace tasks {
namespace {

constexpr qsizetype kSegmentSuffixLength = 5;  // "-0001"

void Join(QString* name, const QString& separator, const QString& part) {
  *name = name->isEmpty() ? part : *name + separator + part;
}

// The name without the endings the program puts after a file base: "a.mp4" and "a" share it, and
// their files would meet ("a" + ".mp4.bc" is the temporary file of both).
QString FileFamily(QString name) {
  static const QStringList kEndings = {".bc", ".flv", ".mp4", ".f4v", ".m4v", ".html"};
  for (bool cut = true; cut;) {
    cut = false;
    for (const QString& ending : kEndings) {
      // Endings are cut repeatedly, so "a.mp4.bc" becomes "a"; a name that is only an ending, such
      // as ".mp4", is kept.
      if (name.size() > ending.size() && name.endsWith(ending)) {
        name.chop(ending.size());
        cut = true;
      }
    }
  }
  return name;
}

qsizetype SegmentSuffixLength(const QString& name) {
  // Returns 5 only when the last five characters are '-' followed by four ASCII digits:
  // "clip-0003" gives 5, "clip-03" gives 0.
  if (name.size() < kSegmentSuffixLength) return 0;
  const QStringView suffix = QStringView(name).right(kSegmentSuffixLength);
  if (suffix[0] != QLatin1Char('-')) return 0;
  for (const QChar c : suffix.mid(1))
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
  return kSegmentSuffixLength;
}

}  // namespace

QString ComposeFileBase(const Rmusic& task, bool withId, bool withSource) {
  QString name;
  if (withId) name = task.ClipId.get();
  if (withSource) Join(&name, ".", task.SourceName.get());
  Join(&name, "-", task.Title.get());
  return name;
}

QString SafeFileBase(const QString& composed, int copy) {
  const qsizetype suffixLength = SegmentSuffixLength(composed);
  const QString marker = copy > 1 ? QStringLiteral(" (%1)").arg(copy) : QString();
  // The marker goes before the suffix: "t-0001" as copy 2 becomes "t (2)-0001".
  const QString named =
      composed.left(composed.size() - suffixLength) + marker + composed.right(suffixLength);
  return platform::FitName(named, platform::kMaxNameBytes - kEndingRoom,
                           marker.size() + suffixLength);
}

void AssignFileBases(TaskTable& table, bool withId, bool withSource) {
  QSet<QString> taken;           // file families in use
  QHash<QString, int> nextCopy;  // per first choice, where the search for a free one goes on
  for (qint32 id = 0; id < table.Count(); ++id) {
    Rmusic& task = table[id];
    const QString composed = ComposeFileBase(task, withId, withSource);
    QString base = SafeFileBase(composed);
    const QString firstChoice = FileFamily(BaseNameOf(base));
    // The next copy number is kept per first choice, so a third task titled "t" resumes at 3
    // instead of probing 2 again. Three such tasks get "t", "t (2)" and "t (3)".
    int& copy = nextCopy[firstChoice];
    if (copy == 0) copy = 2;
    while (taken.contains(FileFamily(BaseNameOf(base)))) base = SafeFileBase(composed, copy++);
    taken.insert(FileFamily(BaseNameOf(base)));
    task.FileBase.set(base);
  }
}

QString BaseNameOf(const QString& fileBase) { return platform::Form936(fileBase); }

QString StrippedBase(const QString& fileBase) {
  // Chops five characters whether or not a suffix is there; a base shorter than that gives an
  // empty text.
  return fileBase.left(std::max<qsizetype>(0, fileBase.size() - kSegmentSuffixLength));
}

QString CntvCachePath(const QString& albumFolder, const QString& group, const QString& quality) {
  const QString name = platform::Base64Name(group + quality);
  return albumFolder + QStringLiteral("cntv/") +
         platform::FitName(name + QStringLiteral(".text"), platform::kMaxNameBytes, name.size() + 5);
}

}  // namespace tasks
