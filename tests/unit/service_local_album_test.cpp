// Albums without the service: what the command line names, answer files, and addresses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/locale_codepage.h"
#include "service/address_album.h"
#include "service/album_arguments.h"
#include "service/answer_parser.h"
#include "service/local_album.h"
#include "tasks/album_values.h"
#include "tasks/task_table.h"

using namespace service;
using Kind = AlbumArguments::Kind;

namespace {

// Each test gets its own temporary folder. Write returns the full path of the file it made.
// Refusal gives the text of a refused read, or empty text when the read produced an album.
class LocalAlbumTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  static QString Refusal(const LocalAlbumRead& read) {
    const auto* why = std::get_if<QString>(&read);
    return why ? *why : QString();
  }
  QTemporaryDir folder;
};

// An answer holds the album name after <R>, then one task for each <$> … <&> block, each with a
// number, a title and one or two addresses.
const char kAnswer[] =
    "<R>测试专辑\n<$>\n<X>1\n<N>第一集\n<P>本地\n<U>http://127.0.0.1/a.mp4\n<&>\n"
    "<$>\n<X>2\n<N>第二集\n<U>rtmp://127.0.0.1/live/b\n<U2>https://127.0.0.1/b.flv\n<&>\n";

TEST_F(LocalAlbumTest, TheArgumentsNameTheServicesAlbumAFileOrAddresses) {
  const QString file = Write("album.txt", kAnswer);
  const QString colon = Write("album:2.txt", kAnswer);
  // A program copy with no number reads as a kept answer even before that file exists, since its
  // reader reports the absence later. Once the kept-answer file is written, a numbered copy is
  // still a service album.
  const QString copy = folder.filePath("dud000.exe");
  // The copy of a local album reads its kept answer (the reader says when it is gone); a service
  // album's copy never does.
  EXPECT_EQ(std::get<AlbumArguments>(ReadAlbumArguments(copy, {})).kind, Kind::KeptAnswer);
  Write(kKeptAnswerFile, kAnswer);
  EXPECT_EQ(std::get<AlbumArguments>(ReadAlbumArguments(folder.filePath("dud00123.exe"), {})).kind,
            Kind::Service);
  struct Case {
    QStringList arguments;
    Kind kind;
    QString file;
  };
  const Case cases[] = {
      {{}, Kind::Service, {}},
      {{"myqorvi://dud00123/", "super"}, Kind::Service, {}},
      {{"123"}, Kind::Service, {}},
      {{file}, Kind::AnswerFile, file},
      {{"file://" + file}, Kind::AnswerFile, file},
      {{"nowhere.txt"}, Kind::AnswerFile, "nowhere.txt"},  // its reader says it is missing
      {{colon}, Kind::AnswerFile, colon},                  // a file, though it reads like a scheme
      {{"http://h/v/clip.mp4", "rtmp://h/live/s", "https://h/p.m3u8?k=1"}, Kind::Addresses, {}},
  };
  for (const Case& c : cases) {
    const auto read = ReadAlbumArguments("/opt/tesra/tesra", c.arguments);
    const auto* arguments = std::get_if<AlbumArguments>(&read);
    ASSERT_TRUE(arguments) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(arguments->kind, c.kind) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(arguments->file, c.file) << c.arguments.join(' ').toStdString();
    if (c.kind == Kind::Addresses) EXPECT_EQ(arguments->addresses, c.arguments);
  }
  const auto kept = std::get<AlbumArguments>(ReadAlbumArguments(copy, {}));
  EXPECT_EQ(kept.kind, Kind::KeptAnswer);
  // The kept answer is looked for in the folder of the program copy.
  EXPECT_EQ(kept.file, folder.filePath(kKeptAnswerFile));

  // Only http, https and rtmp addresses with a host pass, and one bad address refuses the whole
  // list. An answer file must be the only argument.
  const std::pair<QStringList, const char*> refused[] = {
      {{"ftp://h/a.mp4"}, "不支持的地址"},
      {{"javascript:alert(1)"}, "不支持的地址"},
      {{"http://h/a.mp4", "file:///etc/hosts"}, "不支持的地址"},
      {{"http:///no-host.mp4"}, "不支持的地址"},
      {{file, "http://h/a.mp4"}, "专辑文件只能单独打开"},
  };
  for (const auto& [arguments, message] : refused) {
    const auto read = ReadAlbumArguments("/opt/tesra/tesra", arguments);
    const auto* why = std::get_if<QString>(&read);
    ASSERT_TRUE(why) << arguments.join(' ').toStdString();
    EXPECT_TRUE(why->contains(QString::fromUtf8(message))) << why->toStdString();
  }
}

// LF in UTF-8, CRLF in UTF-8 with a byte-order mark, and CRLF in code page 936 must all parse to
// the same album.
TEST_F(LocalAlbumTest, AnAnswerReadsTheSameInUtf8WithOrWithoutMarkAndIn936) {
  QByteArray crlf = kAnswer;
  crlf.replace("\n", "\r\n");
  const QByteArray forms[] = {kAnswer, "\xEF\xBB\xBF" + crlf, platform::ToCodePage(QString::fromUtf8(crlf), 936)};
  for (const QByteArray& bytes : forms) {
    const LocalAlbumRead read = ReadAnswerFile(Write("a.txt", bytes), "origin");
    ASSERT_TRUE(std::holds_alternative<LocalAlbum>(read)) << Refusal(read).toStdString();
    const LocalAlbum& album = std::get<LocalAlbum>(read);
    EXPECT_EQ(album.name, "测试专辑");
    EXPECT_EQ(album.kept, bytes);  // kept as given: the copy reads it as this run did
    EXPECT_EQ(album.origin, "origin");
    tasks::TaskTable table;
    tasks::AlbumValues values;
    ParseAnswer(album.answer, table, values, {});
    ASSERT_EQ(table.Count(), 2);
    // Index 1 is the second task block, which holds the rtmp address and its backup.
    EXPECT_EQ(table[1].Title.get(), "第二集");
  }
}

TEST_F(LocalAlbumTest, WhatIsNoAnswerIsRefusedWithItsReason) {
  // The PNG header is followed by "<R>", so this file must be refused by the binary check and not
  // by the missing-tag check.
  static const char kPngHead[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR<R>";
  QFile big(folder.filePath("big.txt"));
  // resize pads the file with zero bytes to one byte over kMostAnswerFileBytes, so only the size
  // check can refuse it.
  ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.write("<R>x\n") && big.resize(kMostAnswerFileBytes + 1));
  big.close();
  // Each reason is matched as a substring of the refusal. Tasks are counted from 1, and a block
  // with no closing <&> is no task. A directory and /dev/zero are refused before any reading.
  const std::pair<QString, const char*> cases[] = {
      {Write("plain.txt", "just some notes\n<$>\n<U>http://h/a\n<&>\n"), "没有<R>"},
      {Write("empty.txt", ""), "没有<R>"},
      {Write("records.txt", "<R>专辑\n<N>title\n"), "没有任务记录"},
      {Write("unended.txt", "<R>专辑\n<$>\n<U>http://h/a\n"), "没有任务记录"},
      {Write("noaddress.txt", "<R>专辑\n<$>\n<N>甲\n<U>http://h/a\n<&>\n<$>\n<N>乙\n<&>\n"),
       "第2个任务没有下载地址"},
      {Write("local.txt", "<R>专辑\n<$>\n<U>file:///etc/passwd\n<&>\n"), "第1个任务: 不支持的地址"},
      {Write("backup.txt", "<R>专辑\n<$>\n<U>http://h/a\n<U2>ftp://h/a\n<&>\n"), "第1个任务: 不支持的地址"},
      {Write("binary.png", QByteArray(kPngHead, sizeof kPngHead - 1)), "二进制"},
      {big.fileName(), "太大"},
      {Write("many.txt", "<R>专辑\n" + QByteArray("<$>\n<U>http://h/a\n<&>\n").repeated(kMostLocalTasks + 1)),
       "任务太多"},
      {folder.path(), "不是普通文件"},
      {"/dev/zero", "不是普通文件"},  // a device or a pipe may never end
      {folder.filePath("missing.txt"), "找不到专辑文件"},
  };
  for (const auto& [path, reason] : cases) {
    const QString why = Refusal(ReadAnswerFile(path, {}));
    EXPECT_TRUE(why.contains(QString::fromUtf8(reason))) << path.toStdString() << ": " << why.toStdString();
  }
}

TEST_F(LocalAlbumTest, AddressesBecomeOneClipEachNamedByPathAndHost) {
  // The repeated ep-1 address is dropped, which leaves 5 clips. The album name is the first title
  // plus that count, and the origin states the count too.
  const LocalAlbumRead read = AlbumOfAddresses(
      {"http://cdn.example:8080/show/ep-1.mp4", "http://cdn.example:8080/show/ep-2.mp4",
       "http://cdn.example:8080/show/ep-1.mp4", "https://live.example/", "rtmp://r.example/app/stream",
       "http://h.example/%0A%3CU%3Efile:x%3C&%3E.m3u8"});
  ASSERT_TRUE(std::holds_alternative<LocalAlbum>(read)) << Refusal(read).toStdString();
  const LocalAlbum& album = std::get<LocalAlbum>(read);
  EXPECT_EQ(album.name, "ep-1等5个视频");
  EXPECT_EQ(album.origin, "命令行中的5个地址");
  tasks::TaskTable table;
  tasks::AlbumValues values;
  ParseAnswer(album.answer, table, values, {});
  ASSERT_EQ(table.Count(), 5);  // the repeated address is one clip
  // A title is the last path part without its extension, or the host when the path is empty. The
  // source is the host without its port. In the last address, the decoded newline, "<", ">" and
  // ":" each become "_", so no new tag can form.
  const struct {
    const char* title;
    const char* source;
    const char* address;
  } expected[] = {
      {"ep-1", "cdn.example", "http://cdn.example:8080/show/ep-1.mp4"},
      {"ep-2", "cdn.example", "http://cdn.example:8080/show/ep-2.mp4"},
      {"live.example", "live.example", "https://live.example/"},
      {"stream", "r.example", "rtmp://r.example/app/stream"},
      // Decoded text of an address never makes a line or a tag of its own.
      {"_U_file_x_&_", "h.example",
       "http://h.example/%0A%3CU%3Efile:x%3C&%3E.m3u8"},
  };
  for (qint32 id = 0; id < table.Count(); ++id) {
    const auto& task = table[id];
    EXPECT_EQ(task.Title.get(), QString::fromUtf8(expected[id].title)) << id;
    EXPECT_EQ(task.SourceName.get(), QString::fromUtf8(expected[id].source)) << id;
    EXPECT_EQ(task.Addresses.get(), tasks::AddressLines(10, expected[id].address)) << id;
    // ClipId is the position counted from 1, not a number taken from the title.
    EXPECT_EQ(task.ClipId.get(), QString::number(id + 1));  // trailing numbers are not joined
    EXPECT_EQ(task.SegmentNo, tasks::kNoSegmentNo);
  }
  // The next playlist called "index" does not take over the folder of the last one.
  const QStringList taken{"index", "index (2)"};
  const LocalAlbumRead next = AlbumOfAddresses(
      {"https://cdn.example/b/index.m3u8"},
      [&taken](const QString& name, const QByteArray& kept) {
        EXPECT_TRUE(kept.startsWith(("<R>" + name + "\n").toUtf8()));
        return taken.contains(name);
      });
  ASSERT_TRUE(std::holds_alternative<LocalAlbum>(next));
  EXPECT_EQ(std::get<LocalAlbum>(next).name, "index (3)");

  // "%252" is decoded once to "%2" and not decoded a second time.
  const LocalAlbumRead percent = AlbumOfAddresses({"http://h/x%252.mp4", "http://h/y.mp4"});
  EXPECT_EQ(std::get<LocalAlbum>(percent).name, "x%2等2个视频");  // its text is not filled in again
  // A callback that calls every name taken ends in a refusal instead of an endless search.
  EXPECT_TRUE(Refusal(AlbumOfAddresses({"http://h/index.m3u8"}, [](const QString&, const QByteArray&) {
                return true;
              })).contains("太多"));

  // An unsupported scheme refuses the album, even when it is only the second address.
  for (const QStringList& refused : {QStringList{"ftp://h/a"}, QStringList{"http://h/a", "data:,x"}})
    EXPECT_TRUE(Refusal(AlbumOfAddresses(refused)).contains("不支持的地址"));
}

}  // namespace
