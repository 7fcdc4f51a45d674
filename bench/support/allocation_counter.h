// Heap allocations counted for the benchmarks: every operator new of the
// program, and Bullet's own allocations once CountBulletAllocations() has
// routed its allocator here. The measured code runs on one thread.
#pragma once

namespace fw::bench {

long long Allocations();        // all so far, Bullet's included
long long BulletAllocations();  // Bullet's alone
void CountBulletAllocations();  // call before any Bullet object is made

}  // namespace fw::bench
