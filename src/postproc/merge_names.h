#pragma once

#include <QByteArray>
#include <QString>

namespace postproc {

// The extensions of the segments a joiner takes.
bool IsJoinedExtension(const QString& ext);
// The name with every "-0001" removed: the first segment's name becomes the clip's.
QString MergeName(const QString& name);
// An ASCII stand-in for a base name, so a batch names no character of any code page: the Base64
// of its bytes in the system code page, "/" and line breaks as "_", fitted to a file name with
// room for endings (its end, where segments differ, is kept).
QString SafeName(const QString& baseName);
// What a joiner expects after "-d": the MD5 of the first input's size, the pair number and the
// joiner's salt, as decimal text run together.
QByteArray JoinerDigest(qint64 firstSize, int pairNumber, const QByteArray& salt);

}  // namespace postproc
