/*
 * Runs a media join on its own QThread and turns its end into one of three signals, with
 * cancelling passed through a shared stop source.
 */
#include "bing_job.h"

#include <exception>

#include "join_files.h"

namespace bing {

Job::Job(Plan plan) : plan_(std::move(plan)) {}

Job::~Job() {
  // The stop is requested before waiting, so destroying a running job does not block for the whole
  // join.
  Cancel();
  if (thread_) thread_->wait();
}

void Job::Start() {
  thread_.reset(QThread::create([this] { Run(); }));
  thread_->start();
}

void Job::Run() {
  try {
    media::JoinFiles(
        plan_.inputs, plan_.output, plan_.format, kTempSuffix,
        [this](int percent) { emit progressed(percent); }, stop_.get_token());
    emit done();
  } catch (const media::JoinCancelled&) {
    emit cancelled();
  } catch (const std::exception& error) {
    emit failed(QString::fromLocal8Bit(error.what()));
  }
}

void Job::Cancel() { stop_.request_stop(); }

}  // namespace bing
