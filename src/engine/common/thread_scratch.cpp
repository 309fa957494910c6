#include "engine/common/thread_scratch.h"

#include <exception>

namespace lantaro {
namespace {

struct Kept {
  void** slot;
  void* object;
  void (*destroy)(void*);
};
// Plain data, so that no destructor of its own runs at a thread's exit. Room for every kind of
// scratch the program has, with some to spare.
constexpr int kMostKept = 16;
thread_local Kept kept[kMostKept];
thread_local int kept_count = 0;

#ifndef __MINGW32__
// Where such destructors are sound, a thread that ends without release_thread_scratch() (one a
// library or a test started) still frees its scratch.
struct ReleaseAtExit {
  ~ReleaseAtExit() { release_thread_scratch(); }
};
thread_local ReleaseAtExit release_at_exit;
#endif

}  // namespace

namespace detail {

void keep_thread_scratch(void** slot, void* object, void (*destroy)(void*)) {
  if (kept_count == kMostKept) std::terminate();  // more kinds of scratch than room: a slip
#ifndef __MINGW32__
  static_cast<void>(&release_at_exit);  // made for this thread, so that it runs at the exit
#endif
  kept[kept_count++] = Kept{slot, object, destroy};
}

}  // namespace detail

void release_thread_scratch() {
  for (int i = 0; i < kept_count; ++i) {
    kept[i].destroy(kept[i].object);
    *kept[i].slot = nullptr;
  }
  kept_count = 0;
}

}  // namespace lantaro
