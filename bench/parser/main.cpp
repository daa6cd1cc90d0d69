// The service's answer parser over an album of 10,000 records (each a segment of a clip, with the
// tags the service sends), best of five runs. Goal: under 100 ms.
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>

#include "service/answer_parser.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kRuns = 5;
constexpr double kGoalMs = 100;

// Each record is one segment of a clip. clip = 9000 + i / 10 puts ten records on each clip: i = 13
// gives clip 9001, episode 2, and segment "0004" in the name and URL, with EXPLODEID 4. Each
// record carries two <U> addresses.
QString AlbumAnswer() {
  QString answer = QStringLiteral("<R>长篇专辑\n<T>2\n<F>http://127.0.0.1/album/1.htm\n");
  for (int i = 0; i < kRecords; ++i) {
    const int clip = 9000 + i / 10;
    answer += QStringLiteral("<$>\n<X>%1\n<N>第%2集-%3\n<P>优酷网\n<PE>YOUKU\n<QX>high\n"
                             "<ORG>http://127.0.0.1/show/%1.htm\n<EXPLODEID>%4\n"
                             "<U>http://127.0.0.1/youku/%1-%3.flv\n<U>http://127.0.0.2/youku/%1-%3.flv\n<&>\n")
                  .arg(clip)
                  .arg(i / 10 + 1)
                  .arg(i % 10 + 1, 4, 10, QChar('0'))
                  .arg(i % 10 + 1);
  }
  return answer;
}

}  // namespace

int main() {
  const QString answer = AlbumAnswer();
  double best = 1e9;
  qint32 tasks = 0;
  for (int run = 0; run < kRuns; ++run) {
    // A new table and album on each run, so every run parses into an empty table.
    tasks::TaskTable table;
    tasks::AlbumValues album;
    QElapsedTimer timer;
    timer.start();
    // The callback given returns an empty string for whatever it is passed.
    service::ParseAnswer(answer, table, album, [](const QString&, const QString&) { return QString(); });
    // Only the fastest of the five runs counts, in milliseconds.
    best = std::min(best, timer.nsecsElapsed() / 1e6);
    tasks = table.Count();
  }
  std::printf("records %d, tasks %d, answer %.1f MB\n", kRecords, tasks,
              answer.toUtf8().size() / 1e6);
  std::printf("parse time (best of %d): %.1f ms  (goal < %.0f ms)\n", kRuns, best, kGoalMs);
  // Passes only if every record became a task and the best run beat 100 ms.
  return tasks == kRecords && best < kGoalMs ? 0 : 1;
}
