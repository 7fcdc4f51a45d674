// The replaced global operator new and delete behind the allocation counter.
#include "support/allocation_counter.h"

#include <cstdlib>
#include <new>

#include "platform/physics/bullet_memory.h"

namespace {

// Backs the program's global new and delete with the C heap and counts each request on the way.
// Plain and nothrow forms go through one helper, aligned forms through another, and both raise the
// same counter before asking for memory, so a failed request counts too. The counter is a plain
// integer without locking.
long long gAllocations = 0;

void* Counted(std::size_t n) {
  ++gAllocations;
  // A zero-size malloc may return null, which would look like a failure here, so it asks for one
  // byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* CountedNothrow(std::size_t n) noexcept {
  // An exception leaving a noexcept function would end the program, so failure becomes null here.
  try {
    return Counted(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* CountedAligned(std::size_t n, std::align_val_t a) {
  ++gAllocations;
  std::size_t align = static_cast<std::size_t>(a);
  // The size is rounded up to a multiple of the alignment: 40 bytes at 32 become 71 / 32 * 32 =
  // 64.
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void* operator new(std::size_t n, std::align_val_t a) { return CountedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return CountedAligned(n, a); }
// The standard library's temporary buffers take the nothrow forms.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return CountedNothrow(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return CountedNothrow(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace fw::bench {

long long Allocations() { return gAllocations; }
long long BulletAllocations() { return BulletSystemAllocations(); }

}  // namespace fw::bench
