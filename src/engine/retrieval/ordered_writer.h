#pragma once
// The order a sink sees: runs of documents searched on several workers, written in the documents'
// order.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "engine/retrieval/item_sink.h"

namespace lantaro {

// Hands what the workers format for their runs of documents to a sink, in the documents' order and
// as soon as each run and those before it are done. No thread waits to write: the worker that
// finishes the earliest missing run writes it and every run after it already done. A worker more
// than kAheadBytes ahead of the writing waits, so the output's size never becomes memory.
class OrderedWriter {
 public:
  OrderedWriter(ItemSink& sink, std::size_t runs) : sink_(sink), formatted_(runs), done_(runs) {}

  // A buffer for a run's output, with the room of one already written.
  std::string buffer();

  // Before a worker takes another run; `stop()` (cancelled, failed) ends the wait.
  template <typename Stop>
  void wait_for_room(Stop stop) {
    std::unique_lock lock(mutex_);
    while (waiting_bytes_ > kAheadBytes && !stop())
      room_.wait_for(lock, std::chrono::milliseconds(10));
  }

  // A run's output is done: written at once if every run before it is.
  void finished(std::size_t run, std::string formatted);

  // Part of a run's output, while the run goes on: written (and `formatted` emptied) if every run
  // before it is written and no other write is under way, else left to grow. A large document
  // then streams out as it is searched instead of becoming memory first.
  void write_ahead(std::size_t run, std::string& formatted);

 private:
  static constexpr std::size_t kAheadBytes = std::size_t{32} << 20;
  static constexpr std::size_t kFreeBuffers = 8;
  ItemSink& sink_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::vector<std::string> formatted_;  // for each run, until written
  std::vector<unsigned char> done_;
  std::vector<std::string> free_;
  std::size_t next_ = 0;  // the first run not written
  std::size_t waiting_bytes_ = 0;
  bool writing_ = false;
};

}  // namespace lantaro
