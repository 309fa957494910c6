#pragma once
// Memory a thread keeps from one call to the next (a read buffer, decoding room, match data),
// without a thread_local object that has a destructor: MinGW-w64 runs such destructors after it
// has freed the thread's storage for them, a use-after-free at the exit of every thread that used
// one (under Wine it corrupted the heap now and then). A thread's scratch is freed by
// release_thread_scratch(), which every thread this program starts calls before it ends
// (run_workers, the window's background tasks); the main thread keeps its own. Elsewhere than
// MinGW, a thread that ends without it frees its scratch as it ends.

namespace lantaro {

namespace detail {
// Has release_thread_scratch() delete `object` with `destroy` and then set *slot to null.
void keep_thread_scratch(void** slot, void* object, void (*destroy)(void*));
}  // namespace detail

// This thread's Scratch, made on first use. Each use names its own type (a struct around the
// buffer), so that two uses never share one object.
template <class Scratch>
Scratch& thread_scratch() {
  thread_local Scratch* scratch = nullptr;  // a plain pointer: nothing to destroy at the exit
  if (!scratch) {
    scratch = new Scratch();
    detail::keep_thread_scratch(reinterpret_cast<void**>(&scratch), scratch,
                                [](void* p) { delete static_cast<Scratch*>(p); });
  }
  return *scratch;
}

// Frees this thread's scratch; the next use makes it anew.
void release_thread_scratch();

}  // namespace lantaro
