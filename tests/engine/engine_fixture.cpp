/*
 * Gives engine tests a fixture and helpers. EngineTest holds a MakerService, a temporary album
 * folder and a manual clock, installed as the application clock for the fixture's lifetime, with
 * settings that point at the service. A worker either runs as a TDownload thread until it is
 * destroyed, or runs as plain work on a std::thread. In both cases the test thread pumps events
 * meanwhile, so the calls a worker posts to the host run here.
 */
#include "engine_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <thread>

#include "engine/tdownload.h"
#include "platform/locale_codepage.h"
#include "platform/process_runner.h"

namespace engine_test {
namespace {

// Only a guard against a hung worker; no test measures time.
constexpr qint64 kHangGuardMs = 120000;

// Each pass pumps events, sends deferred deletes, runs the hook, then sleeps 1 ms. FAIL() returns
// from this function, so a worker that hangs past the guard ends the wait with a failure.
void ServeHostUntil(const std::function<bool()>& ended, const std::function<void()>& meanwhile) {
  QElapsedTimer guard;
  guard.start();
  while (!ended()) {
    QCoreApplication::processEvents();
    // processEvents here does not delete objects queued by deleteLater. Sending DeferredDelete
    // does, and RunWorker waits for the worker's destroyed signal.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (meanwhile) meanwhile();
    QThread::msleep(1);
    if (guard.elapsed() > kHangGuardMs) FAIL() << "the worker did not end";
  }
}

QByteArray Varied(int size) {
  QByteArray bytes(size, '\0');
  // The i / 997 term breaks the 256-byte period of i * 31. For example, byte 1 is 31 and byte 997
  // is (30907 + 1) & 0xFF = 188.
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 997) & 0xFF);
  return bytes;
}

}  // namespace

QByteArray FlvBytes(int size) {
  // The size includes this nine-byte head, so the result is exactly `size` bytes.
  const QByteArray head("FLV\x01\x05\x00\x00\x00\x09", 9);
  return head + Varied(size - head.size());
}

QByteArray Mp4Bytes(int size, const QByteArray& brand) {
  // The head is four fixed bytes, the brand and four zero bytes, and the total again equals
  // `size`.
  QByteArray head = QByteArray("\x00\x00\x00\x18", 4) + brand;
  head += QByteArray(4, '\0');
  return head + Varied(size - head.size());
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, the same as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // An ASSERT failing in this void helper returns from the helper only, and the calling test goes
  // on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

ImmutableFolder::ImmutableFolder(const QString& path)
    : path_(path), held_(platform::RunAndWait("chattr +i \"" + path + "\"") == 0) {}

ImmutableFolder::~ImmutableFolder() {
  if (held_) platform::RunAndWait("chattr -i \"" + path_ + "\"");
}

EngineTest::EngineTest() {
  platform::SetAppClock(&clock);
  // The trailing slash matters because TargetPath appends the file name directly.
  settings.albumFolder = album.path() + QLatin1Char('/');
  // As deployed by default: the service is also the media host, whose addresses go unprobed.
  settings.serviceDomain = "127.0.0.1";
  settings.serviceBase = service.Url({});
  settings.salt = service.salt();
}

EngineTest::~EngineTest() { platform::SetAppClock(nullptr); }

tasks::Rmusic& EngineTest::NewTask(const QString& url) {
  tasks::Rmusic& task = table.Append(std::make_unique<tasks::Rmusic>());
  task.FileBase.set(QStringLiteral("clip"));
  task.SourceName.set(QStringLiteral("测试源"));
  // An empty url leaves Addresses unset.
  if (!url.isEmpty()) task.Addresses.set({platform::ToAnsi(url)});
  return task;
}

QString EngineTest::TargetPath(const char* ext) const {
  return settings.albumFolder + QStringLiteral("clip") + QLatin1String(ext);
}

engine::WorkerEnvironment EngineTest::Environment() { return {settings, controls, host, branches}; }

std::unique_ptr<engine::DownloadRun> EngineTest::NewRun(tasks::Rmusic& task) {
  auto run = std::make_unique<engine::DownloadRun>(
      task, QByteArray(), platform::ToAnsi(task.Referer.get()),
      platform::ToAnsi(task.CurrentUrl.get()), task.FileBase.get(), task.AltAddresses,
      task.Addresses, Environment());
  run->FLabel = QString::fromUtf8(kLabel);
  // Runs target "clip.flv" in the album folder.
  run->FTargetPath = TargetPath(".flv");
  run->FExt = ".flv";
  return run;
}

engine::TDownload* EngineTest::NewWorker(tasks::Rmusic& task) {
  auto* worker =
      new engine::TDownload(task, QByteArray(), platform::ToAnsi(task.Referer.get()),
                            task.WorkerParam, platform::ToAnsi(task.CurrentUrl.get()),
                            task.FileBase.get(), task.AltAddresses, task.Addresses, Environment());
  worker->SetLabel(QString::fromUtf8(kLabel));
  return worker;
}

void EngineTest::RunWorker(tasks::Rmusic& task, const std::function<void()>& meanwhile) {
  engine::TDownload* worker = NewWorker(task);
  bool gone = false;
  // The flag is set from the destroyed signal, which ServeHostUntil lets run on this thread.
  QObject::connect(worker, &QObject::destroyed, [&gone] { gone = true; });
  worker->start();
  ServeHostUntil([&] { return gone; }, meanwhile);
}

void EngineTest::RunOnWorkerThread(const std::function<void()>& work,
                                   const std::function<void()>& meanwhile) {
  // The flag is written on the work thread and read here, hence atomic.
  std::atomic<bool> ended{false};
  std::thread thread([&] {
    work();
    ended = true;
  });
  ServeHostUntil([&] { return ended.load(); }, meanwhile);
  thread.join();
}

QList<integration::RecordedRequest> EngineTest::MediaRequests() const { return service.Requests(); }

}  // namespace engine_test
