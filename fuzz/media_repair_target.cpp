// The FLV and MP4 repairs and the FLV timestamp rebase on any file: each ends, never grows the file
// and, run a second time, finds nothing more to cut.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "engine/rtmp/media_repair.h"

namespace {

QByteArray RunOn(const QString& path, const QByteArray& bytes, void (*repair)(const QString&)) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) __builtin_trap();
  file.write(bytes);
  file.close();
  repair(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

const engine::RepairLog kQuiet = [](const QString&, int) {};

void Flv(const QString& path) { engine::RepairFlvTail(path, kQuiet); }
void Mp4(const QString& path) { engine::RepairMp4Tail(path, kQuiet); }
void Rebase(const QString& path) { engine::RebaseFlvTimestamps(path); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  const QString path = folder.path() + "/input";
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (void (*repair)(const QString&) : {Flv, Mp4}) {
    const QByteArray once = RunOn(path, input, repair);
    if (once.size() > input.size() || !input.startsWith(once)) __builtin_trap();
    if (RunOn(path, once, repair) != once) __builtin_trap();
  }
  if (RunOn(path, input, Rebase).size() != input.size()) __builtin_trap();
  return 0;
}
