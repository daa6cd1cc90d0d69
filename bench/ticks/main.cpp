// The start tick and the refresh tick over 5,000 rows, five of them downloading with counters
// that move between ticks; with the list alone and with a view showing it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <memory>

#include "dispatch/dispatcher.h"
#include "tasks/status_texts.h"

namespace {

using tasks::TaskRow;
namespace status = tasks::status;

constexpr int kRows = 5000;
constexpr qint64 kSize = qint64{200} << 20;

// Rows finished, waiting unchecked and paused in turn; every 1000th downloads. Nothing can start,
// so the start tick looks at every row, as it does on most ticks of a long list.
class Album {
 public:
  explicit Album(bool withView) {
    list_.BeginBuild();
    for (int i = 0; i < kRows; ++i) {
      tasks::Rmusic& task = table_.Append(std::make_unique<tasks::Rmusic>());
      TaskRow row;
      row.caption = QString::number(task.Id + 1);
      row.cells[TaskRow::Name] = QString("第%1段").arg(i + 1);
      row.cells[TaskRow::Source] = "优酷网";
      const bool downloading = i % 1000 == 999;
      const QString shown = downloading  ? status::kDownloading
                            : i % 3 == 0 ? status::kFinished
                            : i % 3 == 1 ? status::kWaiting
                                         : status::kPaused;
      row.cells[TaskRow::StatusCell] = shown;
      row.checked = shown != status::kWaiting;
      task.Status.set(shown == status::kFinished ? status::kFinished : QString());
      if (downloading) {
        task.TotalSize = kSize;
        task.Done = 0;
        downloading_.push_back(&task);
      }
      list_.AppendRow(row);
    }
    list_.EndBuild();
    if (withView) {
      view_ = std::make_unique<QTreeView>();
      view_->setModel(&list_);
      view_->resize(900, 600);
      view_->show();
    }
  }

  // What the workers do between two refresh ticks.
  void Advance() {
    for (tasks::Rmusic* task : downloading_) task->Done = (task->Done + 123457) % kSize;
  }
  void StartTick() {
    dispatcher_.Timer1Timer(5, [](tasks::Rmusic&, const QString&) {});
  }
  void RefreshTick() { dispatcher_.Timer5Timer({2052, "bench - Vemlor", "500"}, status_); }

 private:
  tasks::TaskTable table_;
  tasks::TaskListModel list_;
  engine::SharedControls controls_;
  dispatch::Dispatcher dispatcher_{list_, table_, controls_, [](const QString&, int) {}};
  dispatch::StatusTexts status_;
  std::vector<tasks::Rmusic*> downloading_;
  std::unique_ptr<QTreeView> view_;
};

void BM_Timer1Timer(benchmark::State& state) {
  Album album(state.range(0) != 0);
  for (auto _ : state) album.StartTick();
}

void BM_Timer5Timer(benchmark::State& state) {
  Album album(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    album.Advance();
    state.ResumeTiming();
    album.RefreshTick();
  }
}

BENCHMARK(BM_Timer1Timer)->ArgName("view")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Timer5Timer)->ArgName("view")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("LANG", "zh_CN.UTF-8");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("goal: under 5 ms a tick\n");
  benchmark::Shutdown();
  return 0;
}
