// Routine frames: freed ones kept in lists by size and handed out again. A frame
// is far smaller than the work its routine does; the pool only spares the heap
// in play. Freed frames are poisoned for the address sanitizer until reused,
// all but their link to the next.
#include <sanitizer/asan_interface.h>

#include <array>
#include <mutex>
#include <new>

#include "platform/routine.h"

namespace fw {

namespace {

constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are kept; larger ones are not

struct FreeFrame {
  FreeFrame* next;
};

// Engines run on several threads in tests and the lab.
std::mutex gLock;
std::array<FreeFrame*, kClasses> gFree{};

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
std::size_t BlockSize(std::size_t cls) { return (cls + 1) * kGrain; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  std::size_t cls = ClassOf(size);
  if (cls >= kClasses) return ::operator new(size);
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (FreeFrame* f = gFree[cls]) {
      ASAN_UNPOISON_MEMORY_REGION(f + 1, BlockSize(cls) - sizeof(FreeFrame));
      gFree[cls] = f->next;
      return f;
    }
  }
  return ::operator new(BlockSize(cls));
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  std::size_t cls = ClassOf(size);
  if (cls >= kClasses) {
    ::operator delete(frame);
    return;
  }
  std::lock_guard<std::mutex> hold(gLock);
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = gFree[cls];
  gFree[cls] = f;
  // The link stays readable: the leak checker follows it to the frames kept.
  ASAN_POISON_MEMORY_REGION(f + 1, BlockSize(cls) - sizeof(FreeFrame));
}

}  // namespace fw
