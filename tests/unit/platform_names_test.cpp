// Names the program makes for files: they fit a Linux file name and stay in their folder.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/desktop_shortcut.h"
#include "platform/locale_codepage.h"
#include "platform/name_fit.h"

namespace {

qsizetype Bytes(const QString& name) {
  return std::max(name.toUtf8().size(), platform::Form936(name).toUtf8().size());
}

TEST(FitNameTest, KeepsTheTailAndCutsWholeCharactersBeforeIt) {
  const QString han = QString(100, QChar(0x4E2D));  // 100 characters, 300 bytes of UTF-8
  const QString emoji = QString::fromUtf8("😀").repeated(100);  // 400 bytes, surrogate pairs
  struct Case {
    const char* name;
    QString in;
    qsizetype maxBytes;
    qsizetype keptTail;
    QString out;  // empty: only checked to fit and end with the tail
  };
  const Case cases[] = {
      {"short name unchanged", "第一集-0001", 255, 5, "第一集-0001"},
      {"slash and zero", QString("a/b") + QChar(0) + "c", 255, 0, "a_b_c"},
      {"dot", ".", 255, 0, "_"},
      {"dot dot", "..", 255, 0, "__"},
      {"empty", "", 255, 0, "_"},
      {"Chinese title", han + "-0001.flv.bc", 255, 12, {}},
      {"emoji title", emoji + "-0002", 239, 5, {}},
      {"tail is all of it", "abcdef", 4, 6, "cdef"},
      {"huge name", QString(1000000, 'x') + "-0003", 239, 5, QString(234, 'x') + "-0003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString fitted = platform::FitName(c.in, c.maxBytes, c.keptTail);
    EXPECT_LE(Bytes(fitted), c.maxBytes);
    EXPECT_TRUE(fitted.endsWith(c.in.right(std::min(c.keptTail, c.maxBytes))));
    EXPECT_FALSE(fitted.contains('/'));
    EXPECT_EQ(QString::fromUtf8(fitted.toUtf8()), fitted);  // no half of a surrogate pair
    if (!c.out.isEmpty()) {
      EXPECT_EQ(fitted, c.out);
    }
  }
  // Cut to the byte: as many whole characters as fit.
  EXPECT_EQ(platform::FitName(han + "-0001.flv.bc", 255, 12), QString(81, QChar(0x4E2D)) + "-0001.flv.bc");
}

TEST(DesktopShortcutTest, ALongNameFitsAndTheLauncherEscapesItsCommand) {
  const QString name = QString(120, QChar(0x6D77));
  const QString target = "/home/u/FDownload/100% \"a\" $b`c\\d/dud00123.exe";
  ASSERT_TRUE(platform::CreateDesktopShortcut(name, target, "/home/u", "album"));
  const QString path = platform::DesktopShortcutPath(name);
  EXPECT_TRUE(path.endsWith(".desktop"));
  EXPECT_LE(path.mid(path.lastIndexOf('/') + 1).toUtf8().size(), platform::kMaxNameBytes);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray entry = file.readAll();
  EXPECT_TRUE(entry.contains(
      R"(Exec="/home/u/FDownload/100%% \\"a\\" \\$b\\`c\\\\d/dud00123.exe")"))
      << entry.toStdString();
  EXPECT_TRUE(entry.contains("\nIcon=tesra\n")) << entry.toStdString();
}

}  // namespace
