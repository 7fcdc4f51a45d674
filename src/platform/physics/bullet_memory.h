// Bullet's heap: every allocation Bullet makes goes through size classes whose
// freed blocks are kept and handed out again, so the arrays each new overlap
// builds (compound collision algorithms, their manifold lists) reuse the blocks
// of overlaps that ended instead of reaching the system heap during play.
// Any thread may allocate.
#pragma once

namespace fw {

// Routes Bullet's allocations here for the rest of the process. Must run
// before Bullet allocates anything: the physics world's file calls it while
// the program starts (Bullet allocates nothing while its libraries load).
bool InstallBulletMemory();

// Blocks taken from the system heap (operator new) for Bullet so far: it stops
// growing once play has met its usual contacts.
long long BulletSystemAllocations();

}  // namespace fw
