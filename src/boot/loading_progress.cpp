// The loading screen's bar, label and go-ahead.
#include "boot/loading_progress.h"

#include <fmt/format.h>

#include <algorithm>

#include "ads/zubra_ads_base.h"
#include "boot/game_init.h"
#include "common/common_tools.h"
#include "platform/errors.h"
#include "platform/text_format.h"
#include "platform/tween.h"

namespace {

// The part of the protection time that the first two stretches take.
constexpr float kFirstStretchesSeconds = 3;
// A floor for the last stretch, so that a short protection time cannot make its length zero or
// negative.
constexpr float kShortestLastStretch = 1;

// Turns a wrongly built scene into a SceneError that names the child's path and the missing type,
// so callers get a usable reference without a null check.
template <class C>
C& RequireOnChild(fw::Transform& parent, int index) {
  fw::GameObject& child = parent.GetChild(index)->gameObject();
  C* c = child.GetComponent<C>();
  if (!c) throw fw::SceneError(fmt::format("{} carries no {}", child.path(), C::kTypeName));
  return *c;
}

}  // namespace

void LoadingProgress::Describe(fw::TypeBuilder<LoadingProgress>& t) {
  // Run-time state only, declared so that testers can watch it.
  t.Field("_lastStepTime", &LoadingProgress::_lastStepTime)
      .Operation("Load", &LoadingProgress::Load);
}

void LoadingProgress::Start() {
  try {
    num = &RequireOnChild<fw::Text>(transform(), 1);
    fill = &RequireOnChild<fw::Image>(transform(), 0);
  } catch (const fw::SceneError&) {
    SetEnabled(false);  // one error report, not one per physics step
    throw;
  }
  num->text = "0%";
  fill->fillAmount = 0;
  // A protection time of 5 gives 5 - 3 = 2 s; one of 3.5 gives 0.5, raised to 1.
  _lastStepTime = std::max(ZubraAdsBase::Setting().appOpenAdsProtectionCd - kFirstStretchesSeconds,
                           kShortestLastStretch);
  Load();
}

void LoadingProgress::FixedUpdate() {
  // Takes the figure from the bar itself, so the label follows the tweens with no timer of its
  // own: a fill of 0.3 reads 30%.
  num->text = "LOADING..." + fw::FormatN0(static_cast<double>(fill->fillAmount) * 100) + "%";
}

void LoadingProgress::Load() {
  // Each stretch is started by the end of the one before, which keeps them in sequence. With
  // _lastStepTime at 2 the go-ahead comes after 2 + 1 + 2 = 5 s.
  fw::TweenFillAmount(*this, *fill, 0.3f, 2, fw::Ease::Linear, [this] {
    fw::TweenFillAmount(*this, *fill, 0.98f, 1, fw::Ease::Linear, [this] {
      fw::TweenFillAmount(*this, *fill, 1, _lastStepTime, fw::Ease::Linear,
                          [this] { GiveGoAhead(); });
    });
  });
}

void LoadingProgress::GiveGoAhead() {
  using Assets::Scripts::Common::CommonTools;
  fw::GameObject* root = CommonTools::FindSceneRoot(GameInit::kRootName);
  // A scene without the root is accepted quietly; a root without its component is an error.
  if (!root) return;
  GameInit* init = root->GetComponent<GameInit>();
  if (!init) throw fw::SceneError("the \"GameInit\" root carries no GameInit");
  init->LoadNext();
}
