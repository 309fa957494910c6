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

void OrderedWriter::finished(std::size_t run, std::string formatted) {
  std::unique_lock lock(mutex_);
  waiting_bytes_ += formatted.size();
  formatted_[run] = std::move(formatted);
  done_[run] = 1;
  if (writing_) return;  // the writing worker looks for this run before it stops
  writing_ = true;
  struct Release {  // also when the sink throws, with the lock given up for its write
    std::unique_lock<std::mutex>& lock;
    bool& writing;
    ~Release() {
      if (!lock.owns_lock()) lock.lock();
      writing = false;
    }
  } release{lock, writing_};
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
