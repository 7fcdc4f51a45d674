// What a landing looks like, watched frame by frame during one lab attempt:
// whether the landing was clean, whether the figure still stands 2 s after
// the judging step, how far it swings between 1 s and 2 s after it, and how far
// the joints come apart in flight (from the moment both feet have left the
// ground after the extension step to the first contact) and on impact (from the first contact to
// 0.5 s later).
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/player_bf.h"

struct LandingFigures {
  bool clean = false;
  bool standing = false;  // 2 s after a clean landing
  // Degrees, the swing of the lean (forward or back, in the figure's plane) 1 s to 2 s after a
  // clean landing: its largest less its smallest. A pose that leans but holds still sways 0.
  float sway = 0;
  float tilt = 0;  // degrees and metres, 2 s after a clean landing
  float hips = 0;
  float gapFlight = 0;  // metres
  float gapImpact = 0;
};

class LandingProbe {
 public:
  static constexpr double kStandAfter = 2.0;  // game seconds after the judging step
  static constexpr double kSwayFrom = 1.0;
  static constexpr double kImpactLength = 0.5;
  static constexpr float kStandingHips = 0.8f;  // metres above the surface under the feet
  static constexpr float kStandingTilt = 25;    // degrees from vertical
  static constexpr float kClear = 0.1f;         // metres between a foot's centre and the ground

  // After each frame. `now` is the engine's game time.
  void Observe(const PlayerBF& p, double now) {
    bool contact = *PlayerBF::land || p.nailedIt || *PlayerBF::fallen;
    // In flight once both feet have left the ground after the extension step.
    if (p.jumping && !flying_ && !touched_ && FootClearance(p) > kClear) flying_ = true;
    if (flying_ && contact && !touched_) {
      touched_ = true;
      touchedAt_ = now;
    }
    if (flying_ && !touched_) f_.gapFlight = std::max(f_.gapFlight, LargestGap(p));
    if (touched_ && now <= touchedAt_ + kImpactLength + 1e-6 && p.nailedIt)
      f_.gapImpact = std::max(f_.gapImpact, LargestGap(p));
    if (p.nailedIt && !f_.clean) {
      f_.clean = true;
      landedAt_ = now;
    }
    if (!f_.clean || done_) return;
    double since = now - landedAt_;
    if (since + 1e-6 >= kSwayFrom) {
      float lean = Lean(p);
      leanLow_ = std::min(leanLow_, lean);
      leanHigh_ = std::max(leanHigh_, lean);
      f_.sway = leanHigh_ - leanLow_;
    }
    if (since + 1e-6 >= kStandAfter) {
      f_.tilt = Tilt(p);
      f_.hips = HipsHeight(p);
      f_.standing = f_.tilt <= kStandingTilt && f_.hips >= kStandingHips;
      done_ = true;
    }
  }

  // Nothing left to watch: the landing's 2 s are over, or there was no clean landing.
  bool Finished() const { return done_ || *PlayerBF::fallen; }
  const LandingFigures& figures() const { return f_; }

  static float Tilt(const PlayerBF& p) {
    return fw::mathf::Angle(p.head->position() - p.hips_rb->position(), fw::Vec3::up());
  }

  // Degrees, signed: the hips-to-head axis leaning forward (+) or back (-) in the plane of the
  // flip.
  static float Lean(const PlayerBF& p) {
    fw::Vec3 axis = p.head->position() - p.hips_rb->position();
    return std::atan2(fw::Dot(axis, p.transform().forward()), fw::Dot(axis, fw::Vec3::up())) *
           fw::mathf::kRad2Deg;
  }

  static float LargestGap(const PlayerBF& p) {
    float gap = 0;
    for (const fw::Handle<fw::HingeJoint>* j :
         {&p.hip, &p.upLeg_R, &p.upLeg_L, &p.downLeg_R, &p.downLeg_L, &p.foot_R, &p.foot_L,
          &p.shoulder_R, &p.shoulder_L})
      gap = std::max(gap, (*j)->anchorGap());
    return gap;
  }

  // The hips' height above the ground below the feet.
  static float HipsHeight(const PlayerBF& p) {
    fw::Vec3 left = p.foot_rb_L->position(), right = p.foot_rb_R->position();
    fw::Vec3 feet = left + (right - left) * 0.5f;
    return p.hips_rb->position().y - GroundBelow({feet.x, p.hips_rb->position().y, feet.z});
  }

  // The lower foot's height above the ground below it.
  static float FootClearance(const PlayerBF& p) {
    auto clearance = [](fw::Vec3 foot) { return foot.y - GroundBelow(foot); };
    return std::min(clearance(p.foot_rb_L->position()), clearance(p.foot_rb_R->position()));
  }

  // The height of the first "Environment" surface below `from` (-inf: none).
  static float GroundBelow(fw::Vec3 from) {
    for (const fw::RaycastHit& hit : fw::Physics::RaycastAll({from, fw::Vec3::down()}, 50))
      if (hit.collider->gameObject().tag() == "Environment") return hit.point.y;
    return -INFINITY;
  }

 private:
  LandingFigures f_;
  bool flying_ = false, touched_ = false, done_ = false;
  double touchedAt_ = 0, landedAt_ = 0;
  float leanLow_ = INFINITY, leanHigh_ = -INFINITY;
};
