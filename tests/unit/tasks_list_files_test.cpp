/*
 * Writes the album's list state and delete list files into a sandbox folder, then reads them back.
 * It checks that the reader picks the encoding from a byte order mark, or falls back to the
 * locale's ANSI code page when there is none. It also checks that a missing file differs from an
 * empty one, and that SaveListState writes what ReadListState reads.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/locale_codepage.h"
#include "support/sandbox.h"
#include "tasks/list_files.h"
#include "tasks/task_list_model.h"
#include "tasks/task_table.h"

using namespace tasks;

namespace {

// Creates the folder on every call. The returned path ends in "/", so file names can be appended
// to it directly.
QString Folder() {
  const QString folder = testing_support::SandboxHome() + "album/";
  QDir().mkpath(folder);
  return folder;
}

// Replaces the whole file with the given bytes.
void Write(const QString& path, const QByteArray& content) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(content);
}

// Writes two bytes per UTF-16 unit in the chosen order, with no mark. Callers put the FF FE or FE
// FF mark in front.
QByteArray Utf16(const QString& text, bool bigEndian) {
  QByteArray out;
  for (QChar c : text) {
    const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
    out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
  }
  return out;
}

}  // namespace

TEST(ListStateTest, ReadsEveryEncodingByItsMark) {
  // Sets the locale before any ANSI text is made, so the writer and the reader use the same code
  // page.
  qputenv("LANG", "zh_CN.UTF-8");
  // The line holding a single space must come back as " ", not trimmed away.
  const QString text = "1000\r\n \r\n-1\r\n";
  const QStringList expected = {"1000", " ", "-1"};
  const QByteArray encodings[] = {
      QByteArray("\xFF\xFE") + Utf16(text, false),
      QByteArray("\xFE\xFF") + Utf16(text, true),
      QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
      platform::ToAnsi(text),
  };
  for (const QByteArray& bytes : encodings) {
    Write(Folder() + kListStateFile, bytes);
    const auto lines = ReadListState(Folder());
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, expected) << bytes.toHex().toStdString();
  }
  // ANSI bytes with no mark decode back to the same text, with the CRLF kept.
  EXPECT_EQ(DecodeListText(platform::ToAnsi("第1集\r\n")), "第1集\r\n");
}

TEST(ListStateTest, MissingFileIsNotAnEmptyList) {
  EXPECT_FALSE(ReadListState(Folder()));
  // A file holding only the UTF-16LE mark counts as a present but empty list.
  Write(Folder() + kListStateFile, "\xFF\xFE");
  ASSERT_TRUE(ReadListState(Folder()));
  EXPECT_TRUE(ReadListState(Folder())->isEmpty());
}

TEST(DeleteListTest, MembershipComparesTrimmedLines) {
  // A duplicate, a padded " 7 " and a last line without CRLF must all count.
  Write(Folder() + kDeleteListFile, "3\r\n 7 \r\n3\r\n12");
  const DeleteList list = DeleteList::Read(Folder());
  EXPECT_TRUE(list.Contains(3));
  EXPECT_TRUE(list.Contains(7));
  EXPECT_TRUE(list.Contains(12));
  EXPECT_FALSE(list.Contains(1));
  EXPECT_FALSE(list.Contains(0));
  // A folder with no delete list reads as an empty list, not as a failure.
  EXPECT_FALSE(DeleteList::Read(Folder() + "none/").Contains(3));
}

TEST(ListStateTest, SavedStateRoundTripsThroughTheReader) {
  TaskTable table;
  TaskListModel list;
  list.BeginBuild();
  for (qint64 total : {1000LL, -1LL, 500LL}) {
    Rmusic& task = table.Append(std::make_unique<Rmusic>());
    task.TotalSize = total;
    TaskRow row;
    // The caption is the task's id counted from 1.
    row.caption = QString::number(task.Id + 1);
    row.checked = total != 500;
    list.AppendRow(row);
  }
  list.EndBuild();
  ASSERT_TRUE(SaveListState(list, table, Folder()));
  QFile file(Folder() + kListStateFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A checked row saves its TotalSize, even -1. The unchecked 500 row saves a single space. Lines
  // end in CRLF, in UTF-16LE behind its mark.
  EXPECT_EQ(file.readAll(), QByteArray("\xFF\xFE") + Utf16("1000\r\n-1\r\n \r\n", false));
  EXPECT_EQ(ReadListState(Folder()), (QStringList{"1000", "-1", " "}));
}
