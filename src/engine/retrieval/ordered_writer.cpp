#include "engine/retrieval/ordered_writer.h"

#include <utility>

namespace lantaro {

std::string OrderedWriter::buffer() {
  std::lock_guard lock(mutex_);
  if (free_.empty()) return {};
  std::string buffer = std::move(free_.back());
  free_.pop_back();
  return buffer;
}

namespace {

// Ends a write: also when the sink throws, with the lock given up for its write.
struct WritingRelease {
  std::unique_lock<std::mutex>& lock;
  bool& writing;
  ~WritingRelease() {
    if (!lock.owns_lock()) lock.lock();
    writing = false;
  }
};

}  // namespace

void OrderedWriter::write_ahead(std::size_t run, std::string& formatted) {
  std::unique_lock lock(mutex_);
  // While another worker writes, next_ may already name this run, whose turn comes after it.
  if (run != next_ || writing_) return;
  writing_ = true;
  WritingRelease release{lock, writing_};
  lock.unlock();
  sink_.write(formatted);
  formatted.clear();
  // A run finished meanwhile by another worker waits for this one's end, which writes it.
}

void OrderedWriter::finished(std::size_t run, std::string formatted) {
  std::unique_lock lock(mutex_);
  waiting_bytes_ += formatted.size();
  formatted_[run] = std::move(formatted);
  done_[run] = 1;
  if (writing_) return;  // the writing worker looks for this run before it stops
  writing_ = true;
  WritingRelease release{lock, writing_};
  while (next_ < done_.size() && done_[next_]) {
    std::string chunk = std::move(formatted_[next_++]);
    lock.unlock();
    sink_.write(chunk);
    lock.lock();
    waiting_bytes_ -= chunk.size();
    chunk.clear();
    if (free_.size() < kFreeBuffers) free_.push_back(std::move(chunk));
    room_.notify_all();
  }
}

}  // namespace lantaro
