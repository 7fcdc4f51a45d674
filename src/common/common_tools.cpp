// Shared helpers: scenes, transforms, camera picking, numbers and time stamps.
#include "common/common_tools.h"

#include <time.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "common/tags.h"
#include "platform/app_info.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/physics/collider.h"

namespace Assets::Scripts::Common {

namespace {

namespace chr = std::chrono;
using Ticks = chr::duration<int64_t, std::ratio<1, 10'000'000>>;

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr std::string_view kDiscardHolderName = "_Destory";

constexpr int64_t DaysFromCivil(chr::year_month_day ymd) {
  return chr::sys_days{ymd}.time_since_epoch().count();
}
// Both bounds count from 1970, so this one is negative. kEndTicks is the first tick of year 10000
// and is itself excluded.
constexpr int64_t kMinTicks = DaysFromCivil(chr::year{1} / 1 / 1) * kTicksPerDay;
constexpr int64_t kEndTicks = DaysFromCivil(chr::year{10000} / 1 / 1) * kTicksPerDay;

// Rounds toward minus infinity, where C++ division truncates toward zero. Dates before 1970 depend
// on it: tick -1 must fall on day -1, 1969-12-31, and plain division would give day 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

chr::year_month_day CalendarDate(int64_t ticks) {
  return chr::year_month_day{chr::sys_days{chr::days{FloorDiv(ticks, kTicksPerDay)}}};
}

// `secondTicks` holds the seconds and their fraction together and is simply added, so a value of a
// full minute carries over into the next one.
int64_t CalendarTicks(chr::year_month_day ymd, int hour, int minute, int64_t secondTicks) {
  return DaysFromCivil(ymd) * kTicksPerDay +
         (int64_t{hour} * 3600 + minute * 60) * kTicksPerSecond + secondTicks;
}

// Looks the camera up on every call and keeps no pointer, so a scene change cannot leave a stale
// one behind.
fw::Camera& MainCamera() {
  fw::GameObject* o = fw::FindWithTag(Tags::MainCamera);
  fw::Camera* cam = o ? o->GetComponent<fw::Camera>() : nullptr;
  if (!cam) throw fw::SceneError("no active camera tagged " + std::string(Tags::MainCamera));
  return *cam;
}

// An empty root that takes objects along when it is destroyed at the end of the frame.
fw::Transform& NewDiscardHolder() {
  return fw::Engine::Current().CreateObject(std::string(kDiscardHolderName)).transform();
}

}  // namespace

// ---- DateTime ----

DateTime DateTime::FromCalendar(int year, int month, int day, int hour, int minute, double second) {
  chr::year_month_day ymd{chr::year{year}, chr::month(month), chr::day(day)};
  // The plain int ranges are tested besides ymd.ok() because the chrono types store narrow values,
  // and an oversized month or day could wrap into a valid one. ymd.ok() adds the month lengths,
  // refusing 30 February. A NaN second fails its comparisons and is refused too.
  bool ok = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && ymd.ok() &&
            hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
  if (!ok) throw std::invalid_argument("DateTime: a calendar field is out of range");
  return DateTime(CalendarTicks(ymd, hour, minute, std::llround(second * kTicksPerSecond)));
}

DateTime DateTime::Local(fw::WallTime t) {
  int64_t ticks = chr::floor<Ticks>(t.time_since_epoch()).count();
  // Floored, so the fraction left over is never negative: tick -1 splits into second -1 and
  // 9,999,999 ticks.
  int64_t whole = FloorDiv(ticks, kTicksPerSecond);
  std::time_t seconds = static_cast<std::time_t>(whole);
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon, below, from 0.
  if (!localtime_r(&seconds, &tm) || tm.tm_year + 1900 < 1 || tm.tm_year + 1900 > 9999)
    throw std::out_of_range("DateTime: the instant is outside the calendar's years");
  chr::year_month_day ymd{chr::year{tm.tm_year + 1900}, chr::month(tm.tm_mon + 1),
                          chr::day(tm.tm_mday)};
  // tm_sec may read 60 on a leap second; it simply runs into the next minute.
  int64_t secondTicks = int64_t{tm.tm_sec} * kTicksPerSecond + (ticks - whole * kTicksPerSecond);
  return DateTime(CalendarTicks(ymd, tm.tm_hour, tm.tm_min, secondTicks));
}

DateTime DateTime::Now() { return Local(fw::Application::Now()); }

int DateTime::year() const { return static_cast<int>(CalendarDate(ticks_).year()); }
int DateTime::month() const { return static_cast<int>(unsigned(CalendarDate(ticks_).month())); }
int DateTime::day() const { return static_cast<int>(unsigned(CalendarDate(ticks_).day())); }

double DateTime::SecondsSince(DateTime origin) const {
  return static_cast<double>(ticks_ - origin.ticks_) / kTicksPerSecond;
}

DateTime DateTime::AddSeconds(int64_t seconds) const {
  constexpr int64_t kSpan = (kEndTicks - kMinTicks) / kTicksPerSecond;
  // A shift longer than the whole calendar is swapped for kEndTicks before the multiplication,
  // which could otherwise overflow. The range check below then throws, for large negative shifts
  // as well.
  int64_t t =
      seconds >= -kSpan && seconds <= kSpan ? ticks_ + seconds * kTicksPerSecond : kEndTicks;
  if (t < kMinTicks || t >= kEndTicks)
    throw std::out_of_range("DateTime: the result is outside the calendar's years");
  return DateTime(t);
}

// ---- Scene and transforms ----

fw::GameObject* CommonTools::FindSceneRoot(std::string_view name) {
  for (fw::GameObject* root : fw::Engine::Current().rootObjects())
    if (root->name() == name) return root;
  return nullptr;
}

void CommonTools::StableClearContainerGo(fw::Transform& container) {
  fw::Transform& holder = NewDiscardHolder();
  // Copy first: moving a child edits the container's list.
  for (fw::Transform* child : GetAllChildren(container)) child->SetParent(&holder, true);
  // Hides all the moved children in one step; the destroy itself takes effect only at the end of
  // the frame.
  holder.gameObject().SetActive(false);
  fw::Destroy(holder.gameObject());
}

void CommonTools::ClearContainerGo(fw::Transform& container) { StableClearContainerGo(container); }

void CommonTools::QuickDestroy(fw::Transform& trans) {
  fw::Transform& holder = NewDiscardHolder();
  // Moving it out first means the old parent stops listing it at once, not at the end of the
  // frame.
  trans.SetParent(&holder, true);
  trans.gameObject().SetActive(false);
  fw::Destroy(holder.gameObject());
}

void CommonTools::QuickDestroy(fw::Transform& pos, std::string_view name) {
  if (fw::Transform* child = pos.Find(name)) QuickDestroy(*child);
}

// The result is a separate vector, so callers may reparent children while looping over it.
std::vector<fw::Transform*> CommonTools::GetAllChildren(const fw::Transform& container) {
  return container.children();
}

void CommonTools::ChildrenUnactive(fw::Transform& trans) {
  // `trans` itself stays active.
  for (fw::Transform* child : GetAllChildren(trans)) child->gameObject().SetActive(false);
}

void CommonTools::MoveUp(fw::Transform& tran, float delta) {
  fw::Vec3 p = tran.position();
  p.y += delta;
  tran.SetPosition(p);
}

// ---- Main camera ----

fw::Vec3 CommonTools::GetScreenPosition(fw::Vec3 position) {
  return MainCamera().WorldToScreenPoint(position);
}

fw::Vec3 CommonTools::ScreenPosition(fw::Vec3 worldPos) { return GetScreenPosition(worldPos); }

fw::Vec3 CommonTools::CamWorldPosition(fw::Vec3 screenPos) {
  return MainCamera().ScreenToWorldPoint(screenPos);
}

fw::Vec3 CommonTools::CamWorldPosition(fw::Vec3 screenPos, float z) {
  screenPos.z = z;
  return CamWorldPosition(screenPos);
}

std::vector<fw::RaycastHit> CommonTools::MainCamRayHit() {
  fw::Ray ray = MainCamera().ScreenPointToRay(fw::Input::mousePosition());
  return fw::Physics::RaycastAll(ray);
}

bool CommonTools::MainCamHitTar(const fw::GameObject& tar) {
  for (const fw::RaycastHit& hit : MainCamRayHit())
    if (&hit.collider->gameObject() == &tar) return true;
  return false;
}

// ---- Numbers ----

int CommonTools::Clamp(int val, int min, int max) {
  if (val > max) return max;
  if (val < min) return min;
  return val;
}

// Needs inMin no greater than inMax: with the ends reversed, every ordinary number would meet one
// of the two tests and nothing would be interpolated. LinearRemap orders the pairs before calling.
float CommonTools::Remap(float inval, float inMin, float inMax, float outMin, float outMax) {
  if (inval <= inMin) return outMin;
  if (inval >= inMax) return outMax;
  return (inval - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

float CommonTools::LinearRemap(float inval, float inLeft, float inRight, float outLeft,
                               float outRight) {
  // Remap is given ascending pairs in all four cases. When just one pair descends, the result is
  // mirrored within the output range: for 2 on inputs 0 to 10 and outputs 100 to 0, Remap gives 20
  // and the return is 100 - (20 - 0) = 80.
  if (inLeft <= inRight) {
    if (outLeft <= outRight) return Remap(inval, inLeft, inRight, outLeft, outRight);
    return outLeft - (Remap(inval, inLeft, inRight, outRight, outLeft) - outRight);
  }
  if (outLeft <= outRight)
    return (outRight - Remap(inval, inRight, inLeft, outLeft, outRight)) + outLeft;
  // With both pairs descending the line still rises, so swapping the ends of both is enough and no
  // mirroring is needed.
  return Remap(inval, inRight, inLeft, outRight, outLeft);
}

fw::Color CommonTools::AlphaColor(fw::Color tar, float alpha) {
  tar.a = alpha;
  return tar;
}

// ---- Time stamps ----

DateTime CommonTools::DefaultDateTime() { return DateTime::Local(fw::WallTime{}); }

// Subtracts two local readings, so it matches Unix time only while the zone's offset equals the
// one at the epoch. With a local epoch of 01:00, 03:00 on that day gives 7200.
int64_t CommonTools::ConvertTimeStamp(DateTime time) {
  return static_cast<int64_t>(time.SecondsSince(DefaultDateTime()));
}

DateTime CommonTools::ConvertDateTime(int64_t stamp) { return DefaultDateTime().AddSeconds(stamp); }

// The epoch measured from itself: 0 while the time zone stays the same.
int64_t CommonTools::DefaultTimeStamp() { return ConvertTimeStamp(DefaultDateTime()); }

// Compares dates, not elapsed time: 23:59 and 00:01 two minutes later are different days.
bool CommonTools::IsSameDay(DateTime l, DateTime r) {
  return l.year() == r.year() && l.month() == r.month() && l.day() == r.day();
}

}  // namespace Assets::Scripts::Common
