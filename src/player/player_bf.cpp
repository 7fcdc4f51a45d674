// The figure's rig easing, jump and flip sequence, landing judge and crash.
#include "player/player_bf.h"

#include <cmath>

#include "economy/sound_manager.h"
#include "level/game_manager.h"
#include "level/wasted_effect.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/effect_pool.h"
#include "platform/text_format.h"
#include "platform/time.h"
#include "player/button_jump.h"
#include "player/flips.h"

using fw::ForceMode;
using fw::RigidbodyConstraints;
using fw::Vec3;

namespace {

constexpr float kHipRate = 10;
constexpr float kMaxLandingAngle = 70;
constexpr float kStillness = 0.02f;  // per-axis movement per second that counts as lying still
// The capped springs cannot calm a landed figure by themselves: the spin left
// from the flip and their undamped sway topple it. Damping every body's turning
// from the landing on leaves the flip itself free; more damping holds a figure
// where it fell instead of letting it stand up.
constexpr float kLandedAngularDrag = 10;
constexpr float kLandedInertiaScale = 100;  // see Six
// From the squat on the feet no longer point and the knees no longer lock
// straight: a figure landing on pointed toes or locked knees folded over them.
// (Standing before it, the figure keeps its straight pose.)
constexpr float kJumpAnkleMin = 10;
constexpr float kJumpKneeMax = -20;

// The spring target moved by whole turns to within half a turn of the joint's
// angle, so a target on the wrap (the arms' 180) never sends the joint the long way round.
float Unwrap(float target, float angle) {
  return target - 360 * std::round((target - angle) / 360);
}

}  // namespace

// One driven joint: the joint, its record, its pose value and its easing rate
// (none for the hip, whose rate is constant).
struct PlayerBF::Drive {
  fw::Handle<fw::HingeJoint> PlayerBF::*joint;
  fw::JointSpring PlayerBF::*record;
  float PlayerBF::*pose;
  float PlayerBF::*rate;
};

const std::array<PlayerBF::Drive, 9>& PlayerBF::Drives() {
  static const std::array<Drive, 9> drives = {{
      {&PlayerBF::hip, &PlayerBF::JS_hip, &PlayerBF::ht, nullptr},
      {&PlayerBF::upLeg_R, &PlayerBF::JS_ulr, &PlayerBF::ulr, &PlayerBF::ulr_T},
      {&PlayerBF::downLeg_R, &PlayerBF::JS_dlr, &PlayerBF::dlr, &PlayerBF::dlr_T},
      {&PlayerBF::foot_R, &PlayerBF::JS_fr, &PlayerBF::fr, &PlayerBF::fr_T},
      {&PlayerBF::shoulder_R, &PlayerBF::JS_sr, &PlayerBF::sr, &PlayerBF::sr_T},
      {&PlayerBF::upLeg_L, &PlayerBF::JS_ull, &PlayerBF::ull, &PlayerBF::ull_T},
      {&PlayerBF::downLeg_L, &PlayerBF::JS_dll, &PlayerBF::dll, &PlayerBF::dll_T},
      {&PlayerBF::foot_L, &PlayerBF::JS_fl, &PlayerBF::fl, &PlayerBF::fl_T},
      {&PlayerBF::shoulder_L, &PlayerBF::JS_sl, &PlayerBF::sl, &PlayerBF::sl_T},
  }};
  return drives;
}

void PlayerBF::Describe(fw::TypeBuilder<PlayerBF>& t) {
  t.Field("hips_rb", &PlayerBF::hips_rb)
      .Field("foot_rb_R", &PlayerBF::foot_rb_R)
      .Field("foot_rb_L", &PlayerBF::foot_rb_L)
      .Field("head", &PlayerBF::head)
      .Field("hip", &PlayerBF::hip)
      .Field("upLeg_R", &PlayerBF::upLeg_R)
      .Field("upLeg_L", &PlayerBF::upLeg_L)
      .Field("downLeg_R", &PlayerBF::downLeg_R)
      .Field("downLeg_L", &PlayerBF::downLeg_L)
      .Field("foot_R", &PlayerBF::foot_R)
      .Field("foot_L", &PlayerBF::foot_L)
      .Field("shoulder_R", &PlayerBF::shoulder_R)
      .Field("shoulder_L", &PlayerBF::shoulder_L)
      .Field("svoosh", &PlayerBF::svoosh)
      // Run-time state, declared so that testers can watch it.
      .Field("spinSpeed", &PlayerBF::spinSpeed)
      .Field("squatting", &PlayerBF::squatting)
      .Field("jumping", &PlayerBF::jumping)
      .Field("spinning", &PlayerBF::spinning)
      .Field("nailedIt", &PlayerBF::nailedIt)
      .Field("canJump", &PlayerBF::canJump);
}

// ---- Start, input, physics step ----

void PlayerBF::Start() {
  jumpForce = 1250;
  flipScript = GetComponent<Flips>();
  footForward = transform().forward();
  *fallen = false;
  *land = false;
  *canLand = false;
  One();
  Invoke(&PlayerBF::NowYouCanJump, 1);
  StartCoroutine(CheckStill());
  if (svoosh) fw::EffectPool::Current().Reserve(svoosh, 1);
  ButtonJump::OnPointerDown->Add(this, &PlayerBF::QueueMouseDown);
  ButtonJump::OnPointerUp->Add(this, &PlayerBF::QueueMouseUp);
}

void PlayerBF::OnDestroy() {
  ButtonJump::OnPointerDown->Remove(this, &PlayerBF::QueueMouseDown);
  ButtonJump::OnPointerUp->Remove(this, &PlayerBF::QueueMouseUp);
}

void PlayerBF::FixedUpdate() {
  if (pressQueued) {
    pressQueued = false;
    ActionButtonPress();
  }
  if (releaseQueued) {
    releaseQueued = false;
    ActionButtonRelease();
  }
  if (shouldJump) {
    if (!jumping) Jump();
    shouldJump = false;
  }
  if (jumping) {
    // A backward somersault: in this right-handed world that is a positive turn
    // about the figure's own right-hand side. It overrides whatever the solver did.
    hips_rb->SetAngularVelocity(transform().right() * spinSpeed);
  } else {
    hips_rb->AddForce(Vec3::up() * fw::Time::fixedDeltaTime() * 1000, ForceMode::Force);
  }
  if (*land) {
    if (!canJump) return;  // the contact waits, and the joints are not eased
    HitGround();
    *land = false;
  }
  MoveJoints();
}

void PlayerBF::ActionButtonPress() {
  if (!jumping) {
    if (squatting && !nailedIt) OnPressIgnored->Invoke();
    if (squatting || nailedIt) return;
    Squat();
    if (!jumping) return;
  }
  if (!*fallen && !nailedIt) Tuck();
}

void PlayerBF::ActionButtonRelease() {
  if (squatting && !nailedIt) shouldJump = true;
  if (spinning && !*fallen && !nailedIt) PrepareForLanding();
}

// ---- Phases ----

void PlayerBF::Squat() {
  squatting = true;
  // Unlock the hips along the direction the figure faces.
  float a = fw::mathf::Angle(transform().forward(), Vec3::forward());
  RigidbodyConstraints unlock = (a == 0 || a == 180) ? RigidbodyConstraints::FreezePositionZ
                                                     : RigidbodyConstraints::FreezePositionX;
  hips_rb->SetConstraints(hips_rb->constraints() & ~unlock);
  LimitLegs();
  Two();
  Yarrow::SoundManager::PlayEffect(&Yarrow::SoundManager::Squat);
  if (flipScript->gainer) {
    float dt = fw::Time::fixedDeltaTime();
    hips_rb->AddForce(transform().forward() * 400 * dt, ForceMode::Impulse);
    hips_rb->AddForce(Vec3::down() * 300 * dt, ForceMode::Impulse);
  }
}

void PlayerBF::LimitLegs() {
  for (fw::HingeJoint* ankle : {foot_R.get(), foot_L.get()}) {
    fw::JointLimits l = ankle->limits();
    l.min = kJumpAnkleMin;
    ankle->SetLimits(l);
  }
  for (fw::HingeJoint* knee : {downLeg_R.get(), downLeg_L.get()}) {
    fw::JointLimits l = knee->limits();
    l.max = kJumpKneeMax;
    knee->SetLimits(l);
  }
}

void PlayerBF::Jump() {
  SetUpperLegs(-10);
  SetShoulders(180);
  fw::EffectPool::Current().Play(svoosh, transform().position(), fw::Quat::identity());
  Yarrow::SoundManager::PlayEffect(&Yarrow::SoundManager::TakeOff);
  SetFootMasses(10);
  PreFlipSpecifics();
  Invoke(&PlayerBF::JumpStepTwo, 0.15f);
}

// A gainer's push backwards grows with the body's lean up to 30 degrees, shrinks
// beyond it and turns into a forward push beyond 60.
void PlayerBF::PreFlipSpecifics() {
  if (!flipScript->gainer) return;
  Vec3 axis = (head->position() - FeetMidpoint()).normalized();
  float tilt = fw::mathf::Angle(axis, Vec3::up());
  if (tilt > 30) tilt = 30 - (tilt - 30);
  hips_rb->AddForce(-(footForward * (tilt * 20) * fw::Time::fixedDeltaTime()), ForceMode::Impulse);
  SetFeet(0);
}

void PlayerBF::JumpStepTwo() {
  squatting = false;
  jumping = true;
  SetLowerLegs(0);
  SetFeet(-45);
  fr_T = fl_T = 10;
  ulr_T = ull_T = 10;
  dlr_T = dll_T = 20;
  Invoke(&PlayerBF::JumpStepThree, 0.1f);
}

void PlayerBF::JumpStepThree() {
  SetFootMasses(1);
  FlipSpecifics();
  Invoke(&PlayerBF::NowYouCanLand, 0.5f);
}

void PlayerBF::FlipSpecifics() {
  if (!flipScript->backflip) return;
  float push = jumpForce * fw::Time::fixedDeltaTime() * 0.5f;
  Vec3 dir = (hips_rb->position() - FeetMidpoint()).normalized();
  hips_rb->AddForce(dir * push, ForceMode::Impulse);
  hips_rb->AddForce(Vec3::up() * push, ForceMode::Impulse);
}

void PlayerBF::Tuck() {
  spinning = true;
  spinSpeed = 500;
  ht = -45;
  SetUpperLegs(100);
  SetLowerLegs(-130);
  SetFeet(-20);
  SetShoulders(45);
  Yarrow::SoundManager::PlayEffect(&Yarrow::SoundManager::Tuck);
}

void PlayerBF::PrepareForLanding() {
  spinning = false;
  spinSpeed = 5;
  ht = -20;
  SetUpperLegs(10);
  SetLowerLegs(-20);
  SetFeet(10);
  SetShoulders(120);
}

// ---- Poses and easing ----

void PlayerBF::One() {
  for (const Drive& d : Drives()) (this->*d.record).spring = (this->*d.joint)->spring().spring;
  SetUpperLegs(-2);
  SetFootMasses(10);
}

void PlayerBF::Two() {
  const Flips& flips = *flipScript;
  SetUpperLegs(flips.Flip(0));
  SetLowerLegs(flips.Flip(1));
  SetFeet(flips.Flip(2));
  SetShoulders(flips.Flip(3));
}

void PlayerBF::Six() {
  hips_rb->SetVelocity(Vec3::zero());
  SetFeet(10);
  JS_fr.spring = JS_fl.spring = 200;
  SetFootMasses(1000);
  foot_rb_R->SetVelocity(Vec3::zero());
  foot_rb_L->SetVelocity(Vec3::zero());
  foot_rb_R->SetDrag(5);
  foot_rb_L->SetDrag(5);
  hips_rb->SetDrag(20);
  hips_rb->SetAngularDrag(kLandedAngularDrag);
  for (const Drive& d : Drives())
    (this->*d.joint)->GetComponent<fw::Rigidbody>()->SetAngularDrag(kLandedAngularDrag);
  SetShoulders(0);
  sr_T = sl_T = 3;
  ht = -10;
  // Heavier turning from the landing on lets the capped springs hold the
  // landed pose against gravity: their cap grows with the inertia it moves.
  hips_rb->SetInertiaScale(kLandedInertiaScale);
  for (auto j : {hip, shoulder_R, shoulder_L, upLeg_R, upLeg_L, downLeg_R, downLeg_L})
    j->GetComponent<fw::Rigidbody>()->SetInertiaScale(kLandedInertiaScale);
}

void PlayerBF::MoveJoints() {
  float dt = fw::Time::fixedDeltaTime();
  for (const Drive& d : Drives()) {
    float rate = d.rate ? this->*d.rate : kHipRate;
    float t = fw::mathf::Clamp01(rate * dt * iphoneTime * 1.2f);
    float& target = (this->*d.record).targetPosition;
    target = target + (this->*d.pose - target) * t;
  }
  SetSprings();
}

void PlayerBF::SetSprings() {
  for (const Drive& d : Drives()) {
    fw::HingeJoint& joint = *(this->*d.joint);
    fw::JointSpring spring = this->*d.record;
    spring.targetPosition = Unwrap(spring.targetPosition, joint.angle());
    joint.SetSpring(spring);
  }
}

void PlayerBF::SetFootMasses(float kg) {
  foot_rb_R->SetMass(kg);
  foot_rb_L->SetMass(kg);
}

Vec3 PlayerBF::FeetMidpoint() const {
  Vec3 left = foot_rb_L->position();
  return left + (foot_rb_R->position() - left) * 0.5f;
}

// ---- Landing and crash ----

float PlayerBF::LandingAngle() const {
  Vec3 axis = (FeetMidpoint() - head->position()).normalized();
  Vec3 travel = hips_rb->velocity().normalized();
  Vec3 reference = (Vec3::down() * 2 + travel).normalized();
  return fw::mathf::Angle(axis, reference);
}

void PlayerBF::HitGround() {
  if (!canJump || !*canLand || *fallen || nailedIt) return;
  float angle = LandingAngle();
  if (fw::Log::enabled()) fw::Log::Info("Current Angle: " + fw::FormatFloat(angle));
  if (angle > kMaxLandingAngle) {
    CrashLanded();
    return;
  }
  nailedIt = true;
  jumping = false;
  // Landed with the button still held: open out as its release would, since no
  // release counts from now on and a tucked figure would stay crouched in a ball.
  if (spinning) PrepareForLanding();
  Six();
  Yarrow::SoundManager::PlayEffect(&Yarrow::SoundManager::Land);
}

void PlayerBF::CrashLanded() {
  if (nailedIt || *fallen) return;
  for (const Drive& d : Drives()) (this->*d.record).spring = 0;
  *fallen = true;
  GameOver();
}

void PlayerBF::GameOver() {
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  sound.StopMusic();
  sound.PlaySound(sound.Wasted, true, 1);
  Yarrow::WastedEffect::Instance()->StartWastedEffect();
  fw::Time::SetTimeScale(0.5f);
  fw::Handle<GameManager> controller = *GameManager::instance;
  controller->GameOver();
}

fw::Routine PlayerBF::CheckStill() {
  while (true) {
    if (*canLand) {
      Vec3 p = lastPos;
      lastPos = hips_rb->position();
      Vec3 d = lastPos - p;
      if (std::abs(d.x) < kStillness && std::abs(d.y) < kStillness && std::abs(d.z) < kStillness)
        CrashLanded();
    }
    co_await fw::WaitForSeconds{1};
  }
}
