// The player figure's controller: a ragdoll driven only through joint-spring
// poses, forces and body properties. Presses and releases are queued by the
// action button's events and consumed in the physics step, whose order is fixed:
// press, release, pending take-off, spin or upright force, landing judge, easing.
// Main thread; one figure per game scene.
#pragma once

#include <array>

#include "platform/event.h"
#include "platform/fields.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefab.h"
#include "platform/routine.h"
#include "platform/shared.h"

class Flips;

class PlayerBF : public fw::Component {
  FW_COMPONENT(PlayerBF)
 public:
  static void Describe(fw::TypeBuilder<PlayerBF>& t);

  // Rig, wired in the scene.
  fw::Handle<fw::Rigidbody> hips_rb, foot_rb_R, foot_rb_L;
  fw::Handle<fw::Transform> head;
  fw::Handle<fw::HingeJoint> hip, upLeg_R, upLeg_L, downLeg_R, downLeg_L, foot_R, foot_L,
      shoulder_R, shoulder_L;
  fw::Prefab svoosh;  // spawned at take-off

  // Shared by the class, reset whenever a figure starts.
  static inline fw::Shared<bool> land{false};     // a contact waits for the landing judge
  static inline fw::Shared<bool> fallen{false};   // crashed
  static inline fw::Shared<bool> canLand{false};  // landings are judged
  // Raised when a press is consumed that the rules ignore: while squatting or
  // before the take-off's extension step.
  static inline fw::Shared<fw::Event<>> OnPressIgnored{};

  float spinSpeed = 5;  // rad/s about the figure's right-hand side while airborne
  float jumpForce = 2000;

  bool pressQueued = false;
  bool releaseQueued = false;
  bool squatting = false;
  bool shouldJump = false;
  bool jumping = false;
  bool spinning = false;
  bool nailedIt = false;
  bool canJump = false;

  // Pose (target angles, degrees), easing rates, and the spring records that
  // every easing step writes into the joints whole.
  float ht = 0, ulr = 0, dlr = 0, fr = 0, sr = 0, ull = 0, dll = 0, fl = 0, sl = 0;
  float ulr_T = 5, dlr_T = 5, fr_T = 5, sr_T = 10, ull_T = 5, dll_T = 5, fl_T = 5, sl_T = 10;
  fw::JointSpring JS_hip, JS_ulr, JS_dlr, JS_fr, JS_sr, JS_ull, JS_dll, JS_fl, JS_sl;

  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // Handlers of the action button's events; they only queue.
  void QueueMouseDown() { pressQueued = true; }
  void QueueMouseUp() { releaseQueued = true; }
  void ActionButtonPress();
  void ActionButtonRelease();

  // Phases of the jump.
  void Squat();
  void LimitLegs();
  void Jump();
  void JumpStepTwo();
  void JumpStepThree();
  void Tuck();
  void PrepareForLanding();
  void PreFlipSpecifics();
  void FlipSpecifics();
  void NowYouCanJump() { canJump = true; }
  void NowYouCanLand() { *canLand = true; }

  // Pose presets and the per-step easing.
  void One();
  void Two();
  void Six();
  void MoveJoints();
  void SetSprings();

  // Landing and crash.
  void HitGround();
  // Angle in degrees between head-to-feet and the expected direction of a landing.
  float LandingAngle() const;
  void CrashLanded();
  void GameOver();
  fw::Routine CheckStill();

 private:
  struct Drive;
  static const std::array<Drive, 9>& Drives();
  fw::Vec3 FeetMidpoint() const;
  void SetUpperLegs(float degrees) { ulr = ull = degrees; }
  void SetLowerLegs(float degrees) { dlr = dll = degrees; }
  void SetFeet(float degrees) { fr = fl = degrees; }
  void SetShoulders(float degrees) { sr = sl = degrees; }
  void SetFootMasses(float kg);

  const float iphoneTime = 0.75f;  // global factor on every easing rate
  fw::Vec3 footForward;
  fw::Handle<Flips> flipScript;
  fw::Vec3 lastPos;  // hips position at the previous stillness sample
};
