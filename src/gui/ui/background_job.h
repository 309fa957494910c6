#pragma once
// One piece of work at a time on Qt's thread pool, for a controller: the work gets a stop flag
// it checks between steps, and its result comes back to the UI thread through a watcher. Asking
// it to stop never kills a worker; the work ends early and its result still arrives, marked as
// stopped, so the controller decides what a stopped run leaves on screen. Destroying the job
// stops the work and waits for it without reporting.

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include <QFutureWatcher>
#include <QObject>

#include "gui/ui/background_task.h"

namespace lantaro::ui {

template <class Result>
class BackgroundJob {
 public:
  // The watcher lives under `owner`, so results only reach a controller that still exists.
  explicit BackgroundJob(QObject* owner) : owner_(owner) {}
  ~BackgroundJob() { stopAndWait(); }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  bool running() const { return watcher_ != nullptr; }
  // Whether stop() was called for the running work.
  bool stopping() const { return stop_ && stop_->load(); }

  // Runs work(stop_flag) on a worker, then done(result, stopped) on the UI thread. Ignored while
  // work runs.
  template <class Work>
  void start(Work work, std::function<void(Result, bool)> done) {
    if (watcher_) return;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    stop_ = stop;
    watcher_ = new QFutureWatcher<Result>(owner_);
    QObject::connect(watcher_, &QFutureWatcherBase::finished, owner_,
                     [this, done = std::move(done)] {
                       QFutureWatcher<Result>* watcher = std::exchange(watcher_, nullptr);
                       const bool stopped = std::exchange(stop_, nullptr)->load();
                       // Taken rather than copied: a result may hold a million items.
                       Result result = watcher->future().takeResult();
                       watcher->deleteLater();
                       done(std::move(result), stopped);
                     });
    watcher_->setFuture(run_in_background(
        [work = std::move(work), stop]() mutable { return work(std::as_const(*stop)); }));
  }

  // Asks the running work to end early; its result still arrives.
  void stop() {
    if (stop_) *stop_ = true;
  }

  // Stops the work and waits for it; nothing is reported.
  void stopAndWait() {
    if (!watcher_) return;
    stop();
    watcher_->disconnect(owner_);
    watcher_->waitForFinished();
    delete std::exchange(watcher_, nullptr);
    stop_.reset();
  }

  // Waits for the work without stopping it; nothing is reported (a file being written is
  // finished rather than left half-written).
  void finishAndWait() {
    if (!watcher_) return;
    watcher_->disconnect(owner_);
    watcher_->waitForFinished();
    delete std::exchange(watcher_, nullptr);
    stop_.reset();
  }

 private:
  QObject* owner_;
  QFutureWatcher<Result>* watcher_ = nullptr;
  std::shared_ptr<std::atomic<bool>> stop_;
};

// A job for work that only the latest request matters for (a copy, a sort): work asked for while
// some runs replaces it. The running work is stopped and its result dropped; the newest request
// starts once it has ended, and only its result is reported.
template <class Result>
class ReplacingJob {
 public:
  explicit ReplacingJob(QObject* owner) : job_(owner) {}

  // Whether work runs or waits to.
  bool running() const { return job_.running(); }

  template <class Work>
  void start(Work work, std::function<void(Result, bool)> done) {
    next_ = [this, work = std::move(work), done = std::move(done)] { launch(work, done); };
    if (job_.running()) {
      job_.stop();
      return;
    }
    std::exchange(next_, nullptr)();
  }

  void stopAndWait() {
    next_ = nullptr;
    job_.stopAndWait();
  }

 private:
  template <class Work>
  void launch(const Work& work, const std::function<void(Result, bool)>& done) {
    job_.start(work, [this, done](Result result, bool stopped) {
      if (next_) {
        std::exchange(next_, nullptr)();
        return;
      }
      done(std::move(result), stopped);
    });
  }

  BackgroundJob<Result> job_;
  std::function<void()> next_;  // the request waiting for the running work to end
};

}  // namespace lantaro::ui
