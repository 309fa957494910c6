#include "engine/common/thread_scratch.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/common/workers.h"

namespace lantaro {
namespace {

struct Counted {
  Counted() { ++made; }
  ~Counted() { ++freed; }
  static inline std::atomic<int> made{0};
  static inline std::atomic<int> freed{0};
};

// Freed by each thread the workers started before it ended: on Windows never by a destructor at
// the thread's exit, which MinGW runs on storage it has already freed.
TEST(ThreadScratch, OnePerThreadFreedBeforeTheWorkersThreadsEnd) {
  run_workers(3, [](unsigned) {
    thread_scratch<Counted>();
    thread_scratch<Counted>();  // the same one again
  });
  // Workers 1 and 2 had threads of their own; worker 0 ran on this one, which keeps its scratch.
  EXPECT_EQ(Counted::made, 3);
  EXPECT_EQ(Counted::freed, 2);
  release_thread_scratch();
  EXPECT_EQ(Counted::freed, 3);
  thread_scratch<Counted>();  // made anew after a release
  EXPECT_EQ(Counted::made, 4);
  release_thread_scratch();
  EXPECT_EQ(Counted::freed, 4);
}

}  // namespace
}  // namespace lantaro
