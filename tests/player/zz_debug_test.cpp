/*
 * Prints the hips' motion and the right thigh's position and joint angle for the first 12 frames
 * of the Lab scene, beside the physics step count; it asserts nothing itself.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "player/figure_lab.h"
#include "platform/physics/rigidbody.h"
namespace fw::testing {
TEST_F(FigureLab, ZzDebug) {
  Open("Lab");
  for (int i = 0; i < 12; ++i) {
    RunFrame();
    auto& h = *player_->hips_rb;
    Vec3 p = h.position(), v = h.velocity(), w = h.angularVelocity();
    Vec3 c = player_->upLeg_R->gameObject().transform().position();
    std::printf("f%d steps%d hips p(%g %g %g) v(%g %g %g) w(%g %g %g) thigh(%g %g %g) ang %g\n", i, counter_->steps, p.x,p.y,p.z,v.x,v.y,v.z,w.x,w.y,w.z,c.x,c.y,c.z, player_->upLeg_R->angle());
  }
}
}
