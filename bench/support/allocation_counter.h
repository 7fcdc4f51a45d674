// Heap allocations counted for the benchmarks: every operator new of the
// program, Bullet's included (its allocator takes new blocks from operator new).
// The measured code runs on one thread.
#pragma once

namespace fw::bench {

long long Allocations();        // all so far, Bullet's included
long long BulletAllocations();  // Bullet's alone

}  // namespace fw::bench
