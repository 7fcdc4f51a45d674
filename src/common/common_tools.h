// Helpers shared by game code: scene-root lookup, clearing of containers,
// camera conversions and picking, clamping and remapping, and time stamps.
// Main thread only.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/app_info.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/physics/physics.h"

namespace Assets::Scripts::Common {

// A calendar date and time of day with no time zone attached (a local or a
// universal reading of a clock), in 100-ns ticks on the proleptic Gregorian
// calendar, years 1 to 9999. Arithmetic is on the calendar values only.
class DateTime {
 public:
  DateTime() = default;  // 1970-01-01T00:00
  // std::invalid_argument when a field is out of range.
  static DateTime FromCalendar(int year, int month, int day, int hour = 0, int minute = 0,
                               double second = 0);
  // The local reading of `t` by the process's time zone rules (TZ).
  static DateTime Local(fw::WallTime t);
  // The device's local time now, on the engine's wall clock.
  static DateTime Now();

  int year() const;
  int month() const;
  int day() const;
  // This value minus `origin`, in seconds.
  double SecondsSince(DateTime origin) const;
  // std::out_of_range when the result leaves the calendar's years.
  DateTime AddSeconds(int64_t seconds) const;

  auto operator<=>(const DateTime&) const = default;

 private:
  explicit DateTime(int64_t ticks) : ticks_(ticks) {}
  int64_t ticks_ = 0;  // from 1970-01-01T00:00
};

class CommonTools {
 public:
  // ---- Scene and transforms ----
  // The first root of the active scene named exactly `name`, or nullptr.
  static fw::GameObject* FindSceneRoot(std::string_view name);
  // Empties `container` now: its children move under a hidden holder that is
  // destroyed, with them, at the end of the frame.
  static void StableClearContainerGo(fw::Transform& container);
  static void ClearContainerGo(fw::Transform& container);
  // Hides `trans` now and destroys it at the end of the frame.
  static void QuickDestroy(fw::Transform& trans);
  // QuickDestroy of the child of `pos` named (or slash path) `name`, if any.
  static void QuickDestroy(fw::Transform& pos, std::string_view name);
  // The direct children, in index order.
  static std::vector<fw::Transform*> GetAllChildren(const fw::Transform& container);
  static void ChildrenUnactive(fw::Transform& trans);
  // Adds `delta` to the world y.
  static void MoveUp(fw::Transform& tran, float delta);

  // ---- Main camera (the active object tagged Tags::MainCamera); SceneError without one ----
  static fw::Vec3 GetScreenPosition(fw::Vec3 position);
  static fw::Vec3 ScreenPosition(fw::Vec3 worldPos);
  // `screenPos.z` is the distance from the camera.
  static fw::Vec3 CamWorldPosition(fw::Vec3 screenPos);
  static fw::Vec3 CamWorldPosition(fw::Vec3 screenPos, float z);
  // Every hit of the ray through the pointer position, nearest first.
  static std::vector<fw::RaycastHit> MainCamRayHit();
  // True when a collider on `tar` itself (not on a child) is under the pointer.
  static bool MainCamHitTar(const fw::GameObject& tar);

  // ---- Numbers ----
  // The upper bound is tested first, so reversed bounds give `max` or `min`.
  static int Clamp(int val, int min, int max);
  // Held at outMin / outMax at and beyond the input ends; no division when inMin == inMax.
  static float Remap(float inval, float inMin, float inMax, float outMin, float outMax);
  // The line through (inLeft, outLeft) and (inRight, outRight), held at the end
  // values outside the input range; either pair may be in either order.
  static float LinearRemap(float inval, float inLeft, float inRight, float outLeft, float outRight);
  // `tar` with its alpha replaced.
  static fw::Color AlphaColor(fw::Color tar, float alpha);

  // ---- Time stamps: whole seconds from the local epoch ----
  // 1970-01-01T00:00 universal time as a local date-time.
  static DateTime DefaultDateTime();
  // Truncated toward zero.
  static int64_t ConvertTimeStamp(DateTime time);
  // std::out_of_range beyond the calendar's years.
  static DateTime ConvertDateTime(int64_t stamp);
  static int64_t DefaultTimeStamp();
  // Same year, month and day; time of day ignored.
  static bool IsSameDay(DateTime l, DateTime r);
};

}  // namespace Assets::Scripts::Common
