// Bullet's allocator: power-of-two size classes with free lists, filled a slab
// at a time and never handed back to the system (Bullet's use is bounded by
// the scene it simulates, and the next scene's world reuses the blocks).
#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FW_ASAN 1
#endif
#ifdef FW_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fw {

namespace {

constexpr std::size_t kMinBlock = 16;
constexpr int kClasses = 17;  // 16 B to 1 MiB; larger blocks are not kept
constexpr int kUnkept = kClasses;
constexpr std::size_t kSlabBytes = 64 * 1024;  // small blocks come this many bytes at a time

// Sits before every block; keeps the block 16-byte aligned.
struct alignas(16) Header {
  Header* next;  // in its class's free list
  int sizeClass;
};

// Trivially destructible, so blocks freed by Bullet's static objects at exit
// still find it.
struct Pool {
  std::mutex mutex;
  Header* free[kClasses] = {};
  std::atomic<long long> systemAllocations{0};
};
constinit Pool gPool;

int ClassOf(std::size_t size) {
  if (size <= kMinBlock) return 0;
  int c = std::bit_width(size - 1) - std::bit_width(kMinBlock - 1);
  return c < kClasses ? c : kUnkept;
}

std::size_t PayloadOf(int sizeClass, std::size_t size) {
  return sizeClass == kUnkept ? size : kMinBlock << sizeClass;
}

void Poison(Header* h, std::size_t bytes) {
#ifdef FW_ASAN
  ASAN_POISON_MEMORY_REGION(h + 1, bytes);
#else
  (void)h, (void)bytes;
#endif
}

void Unpoison(Header* h, std::size_t bytes) {
#ifdef FW_ASAN
  ASAN_UNPOISON_MEMORY_REGION(h + 1, bytes);
#else
  (void)h, (void)bytes;
#endif
}

// A new slab cut into free blocks of class `c`; the caller holds the lock.
void Refill(int c) {
  std::size_t block = sizeof(Header) + PayloadOf(c, 0);
  std::size_t count = std::max<std::size_t>(1, kSlabBytes / block);
  gPool.systemAllocations.fetch_add(1, std::memory_order_relaxed);
  auto* slab = static_cast<std::byte*>(::operator new(block* count));
  for (std::size_t i = 0; i < count; ++i) {
    auto* h = reinterpret_cast<Header*>(slab + i * block);
    h->sizeClass = c;
    h->next = gPool.free[c];
    gPool.free[c] = h;
    Poison(h, block - sizeof(Header));
  }
}

void* Allocate(std::size_t size) {
  int c = ClassOf(size);
  if (c == kUnkept) {
    gPool.systemAllocations.fetch_add(1, std::memory_order_relaxed);
    auto* h = static_cast<Header*>(::operator new(sizeof(Header) + size));
    h->sizeClass = c;
    return h + 1;
  }
  std::lock_guard lock(gPool.mutex);
  if (!gPool.free[c]) Refill(c);
  Header* h = gPool.free[c];
  gPool.free[c] = h->next;
  Unpoison(h, PayloadOf(c, 0));
  return h + 1;
}

void Release(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  if (h->sizeClass == kUnkept) {
    ::operator delete(h);
    return;
  }
  Poison(h, PayloadOf(h->sizeClass, 0));
  std::lock_guard lock(gPool.mutex);
  h->next = gPool.free[h->sizeClass];
  gPool.free[h->sizeClass] = h;
}

}  // namespace

bool InstallBulletMemory() {
  btAlignedAllocSetCustom(Allocate, Release);
  return true;
}

long long BulletSystemAllocations() {
  return gPool.systemAllocations.load(std::memory_order_relaxed);
}

}  // namespace fw
