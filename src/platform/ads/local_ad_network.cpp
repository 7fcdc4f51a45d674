// The local ad network: per-unit state machines on the network's clock, notices
// queued for the frame's callback-queue step, and the house advert on screen.
#include "platform/ads/local_ad_network.h"

#include <algorithm>

#include "platform/engine.h"

namespace fw {

namespace {

constexpr double kEpsilon = 1e-6;              // the frame clock's tolerance
constexpr double kMaxTickSeconds = 1.0 / 3.0;  // as the engine caps a frame's real delta
// An interstitial or app-open advert may be closed after this long, or at its end if shorter.
constexpr double kCloseAfter = 5;
constexpr const char* kNetworkName = "Fennwick House";
// US dollars an impression of each unit type earns (by AdUnitType).
constexpr double kRevenue[] = {0.012, 0.025, 0.008, 0.0006};

// Spreads the bits of a seed, so that neighbouring seeds start unrelated streams. The unsigned
// arithmetic wraps around on purpose.
uint64_t SplitMix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The fields every trace line of this network begins with. Lines about the SDK itself have no ad
// unit, so an empty id is left out.
TraceFields Line(const char* unit, const std::string& id) {
  TraceFields line = {{"unit", unit}};
  if (!id.empty()) line["id"] = id;
  return line;
}

TraceFields ErrorFields(const AdErrorInfo& e) {
  return {{"code", e.code}, {"name", e.codeName}, {"message", e.message}};
}

const char* PositionName(BannerPosition p) {
  return p == BannerPosition::TopCenter ? "top-center" : "bottom-center";
}

}  // namespace

// Starting from the current real time keeps the time before the network existed out of its clock.
LocalAdNetwork::LocalAdNetwork(Engine& engine, AdNetworkSettings settings)
    : engine_(engine), settings_(std::move(settings)), lastReal_(engine.realTime()) {
  uint64_t base = settings_.seed.value_or(engine.config().seed);
  // One random stream per unit type, so extra banner loads do not change how interstitials turn
  // out. The factor i + 1 keeps the first stream from being seeded with the bare base.
  for (size_t i = 0; i < streams_.size(); ++i)
    streams_[i].seed(SplitMix64(base ^ (0xD1B54A32D192ED03ull * (i + 1))));
}

// The clock as of the last Tick plus the real time since, held between 0 and a third of a second.
// A stall of 2 s thus advances latencies, refreshes and adverts by 1/3 s, and the clock never runs
// backwards.
double LocalAdNetwork::Now() const {
  return clock_ + std::clamp(engine_.realTime() - lastReal_, 0.0, kMaxTickSeconds);
}

// ---------------------------------------------------------------- start-up

void LocalAdNetwork::SetSdkKey(std::string_view key) {
  sdkKey_ = std::string(key);
  TraceFields line = Line("sdk", "");
  // The trace records that a key was set, not the key.
  line["call"] = "setSdkKey";
  engine_.trace().Write("ads", line);
}

void LocalAdNetwork::InitializeSdk() {
  TraceFields line = Line("sdk", "");
  line["call"] = "initialize";
  if (initializeCalled_) line["result"] = "ignored";
  engine_.trace().Write("ads", line);
  // A repeated call is traced but queues no second notice, even if the first has not been raised
  // yet.
  if (initializeCalled_) return;
  initializeCalled_ = true;
  TraceFields notice = Line("sdk", "");
  notice["notice"] = "initialized";
  // The flag turns true in the queued step, just before the handlers run, so the SDK does not
  // count as initialised while the notice is still waiting.
  Notify(std::move(notice), [](LocalAdNetwork& n) {
    n.initialized_ = true;
    n.initialized.Invoke(AdSdkConfiguration{"local"});
  });
}

// ---------------------------------------------------------------- full-screen units

void LocalAdNetwork::Load(AdUnitType type, const std::string& id) {
  Unit& u = UnitOf(type, id);
  // Loading, loaded and showing all count as busy, so the next advert of an id can be loaded only
  // once the current one has failed or been closed.
  bool busy = u.state != State::Idle;
  TraceCall(u, "load", busy ? TraceFields{{"result", "ignored"}} : TraceFields::object());
  if (!busy) StartLoad(u);
}

// Looks the unit up without creating it, so asking about an unknown id adds nothing to the units.
// Every question is traced, with its answer.
bool LocalAdNetwork::Ready(AdUnitType type, const std::string& id) {
  auto it = units_.find({type, id});
  bool ready = it != units_.end() && it->second.state == State::Loaded;
  TraceFields line = Line(AdUnitTypeName(type), id);
  line["call"] = "ready";
  line["result"] = ready;
  engine_.trace().Write("ads", line);
  return ready;
}

// Ends in one of three ways, each traced once: declined without a notice, failed with
// displayFailed, or shown with displayed and revenuePaid.
void LocalAdNetwork::Show(AdUnitType type, const std::string& id, const std::string& placement,
                          const std::string& /*customData*/) {
  auto it = units_.find({type, id});
  TraceFields line = Line(AdUnitTypeName(type), id);
  line["call"] = "show";
  line["placement"] = placement;
  // `showing_` spans all full-screen types, so a rewarded advert also blocks an interstitial. A
  // declined show returns before the draw and leaves the random stream where it was.
  if (it == units_.end() || it->second.state != State::Loaded || showing_) {
    line["result"] = "declined";
    engine_.trace().Write("ads", line);
    return;
  }
  Unit& u = it->second;
  u.placement = placement;
  // With the default rate of 0 this never fails, yet it still takes one number from the type's
  // stream.
  if (Draw(type, SettingsOf(u).displayFailRate)) {
    line["result"] = "failed";
    engine_.trace().Write("ads", line);
    u.state = State::Idle;  // a failed show uses the advert up
    AdErrorInfo error{SettingsOf(u).displayErrorCode, SettingsOf(u).displayErrorName,
                      SettingsOf(u).displayErrorName};
    // Error and info are copied into the notice, because by the time it is raised the unit may
    // already be loading again.
    AdInfo info = InfoOf(u);
    TraceFields notice = Line(AdUnitTypeName(type), id);
    notice["notice"] = "displayFailed";
    notice["placement"] = placement;
    notice["error"] = ErrorFields(error);
    Notify(std::move(notice), [type, id, error, info](LocalAdNetwork& n) {
      n.NoticesOf(type).displayFailed.Invoke(id, error, info);
    });
    return;
  }
  line["result"] = "shown";
  engine_.trace().Write("ads", line);
  u.state = State::Showing;
  u.shownAt = Now();
  // Points into `units_`, so the entry must stay in place until Close clears the pointer.
  showing_ = &u;
  View().ShowCard(type, 0, SettingsOf(u).duration, Closable(u, 0));
  // The notices are posted after the state is set, in the order displayed, then revenuePaid.
  NotifyUnit(u, "displayed", &FullScreenAdNotices::displayed, InfoOf(u));
  NotifyUnit(u, "revenuePaid", &FullScreenAdNotices::revenuePaid,
             InfoOf(u, kRevenue[static_cast<size_t>(type)]));
}

// A rewarded advert may be closed at any time, at the cost of its reward. Others wait 5 s or their
// whole duration if that is less: a 30 s advert opens its close button at 5 s, a 3 s one at 3 s.
bool LocalAdNetwork::Closable(const Unit& u, double elapsed) const {
  if (u.type == AdUnitType::Rewarded) return true;
  return elapsed >= std::min(kCloseAfter, SettingsOf(u).duration) - kEpsilon;
}

// Does not check whether closing is allowed; CloseFullScreen and Tick do that first.
void LocalAdNetwork::Close(Unit& u) {
  // With a duration of 5, closing after 4.9 s earns nothing and closing after 5 s earns the
  // reward. This notice must be posted before `hidden`, as the SDK's contract says.
  if (u.type == AdUnitType::Rewarded && Now() - u.shownAt >= SettingsOf(u).duration - kEpsilon) {
    AdReward reward{"coins", 1};
    AdInfo info = InfoOf(u);
    TraceFields notice = Line(AdUnitTypeName(u.type), u.id);
    notice["notice"] = "rewardReceived";
    notice["placement"] = u.placement;
    notice["reward"] = {{"label", reward.label}, {"amount", reward.amount}};
    Notify(std::move(notice), [id = u.id, reward, info](LocalAdNetwork& n) {
      n.rewarded.rewardReceived.Invoke(id, reward, info);
    });
  }
  // Must come before the placement is cleared, since InfoOf copies it into the notice.
  NotifyUnit(u, "hidden", &FullScreenAdNotices::hidden, InfoOf(u));
  // The unit is free before `hidden` is raised, so a handler of that notice can load the next
  // advert at once.
  u.state = State::Idle;
  u.placement.clear();
  showing_ = nullptr;
  View().HideCard();
}

// Checked again here, as the press comes from the screen, which shows the state of the last
// update.
void LocalAdNetwork::CloseFullScreen() {
  if (showing_ && Closable(*showing_, Now() - showing_->shownAt)) Close(*showing_);
}

// The advert stays up after a click, and each further click raises its own notice.
void LocalAdNetwork::ClickFullScreen() {
  if (showing_) NotifyUnit(*showing_, "clicked", &FullScreenAdNotices::clicked, InfoOf(*showing_));
}

// ---------------------------------------------------------------- banner

void LocalAdNetwork::CreateBanner(const std::string& id, BannerPosition position) {
  Unit& u = UnitOf(AdUnitType::Banner, id);
  TraceFields fields = {{"position", PositionName(position)}};
  // A second create for the same id is traced as ignored and keeps the first position.
  if (u.created) fields["result"] = "ignored";
  TraceCall(u, "create", std::move(fields));
  if (u.created) return;
  u.created = true;
  u.position = position;
  // Loading starts while the banner is still hidden, so an advert may be ready when ShowBanner is
  // called.
  StartLoad(u);
}

void LocalAdNetwork::SetBannerBackgroundColor(const std::string& id, Color c) {
  Unit* u = BannerOf(id, "color", {{"color", {c.r, c.g, c.b, c.a}}});
  if (!u) return;
  u->background = c;
  // If the banner is not on screen the colour is just kept, and applied when it appears.
  if (u->shown && u->hasAd) View().ShowBanner(u->position, c);
}

void LocalAdNetwork::ShowBanner(const std::string& id) {
  Unit* u = BannerOf(id, "show", TraceFields::object());
  // Showing a banner that is already shown neither earns a second impression nor restarts its
  // refresh time.
  if (!u || u->shown) return;
  u->shown = true;
  // The refresh interval counts from the show; time spent hidden does not bring it closer.
  u->nextRefresh = Now() + SettingsOf(*u).refresh;
  // An advert already loaded appears and earns its impression now. If one is still loading,
  // FinishLoad does both when it arrives.
  if (u->hasAd) {
    View().ShowBanner(u->position, u->background);
    NotifyBanner(*u, "revenuePaid", &BannerAdNotices::revenuePaid,
                 InfoOf(*u, kRevenue[static_cast<size_t>(AdUnitType::Banner)]));
  } else if (u->state != State::Loading) {
    StartLoad(*u);  // the first load failed: try again now that it is wanted
  }
}

void LocalAdNetwork::HideBanner(const std::string& id) {
  Unit* u = BannerOf(id, "hide", TraceFields::object());
  if (!u) return;
  // The loaded advert and any running load are kept, so a later show can bring the advert back at
  // once.
  u->shown = false;
  View().HideBanner();
}

void LocalAdNetwork::ClickBanner() {
  // The strip's click carries no id, so the click goes to the first shown banner that has an
  // advert, and to no other.
  for (auto& [key, u] : units_)
    if (u.type == AdUnitType::Banner && u.shown && u.hasAd) {
      NotifyBanner(u, "clicked", &BannerAdNotices::clicked, InfoOf(u));
      return;
    }
}

// Traces a banner call and finds its unit. Unlike UnitOf it creates nothing: for an unknown id it
// returns null, and the caller must stop.
LocalAdNetwork::Unit* LocalAdNetwork::BannerOf(const std::string& id, const char* call,
                                               TraceFields fields) {
  auto it = units_.find({AdUnitType::Banner, id});
  bool created = it != units_.end() && it->second.created;
  if (!created) fields["result"] = "declined";  // no banner of that id was created
  TraceFields line = Line("banner", id);
  line["call"] = call;
  line.update(fields);
  engine_.trace().Write("ads", line);
  return created ? &it->second : nullptr;
}

void LocalAdNetwork::TickBanner(Unit& u, double now) {
  // A refresh that falls due during a load waits for that load to finish.
  if (!u.shown || u.state == State::Loading || now < u.nextRefresh - kEpsilon) return;
  // Counted from now and not from the missed time, so a late tick starts one load and not several.
  // With refresh 30 and latency 1, a banner shown at 0 reloads at 30, changes at 31 and reloads at
  // 60.
  u.nextRefresh = now + SettingsOf(u).refresh;
  StartLoad(u);
}

// ---------------------------------------------------------------- loading and the clock

void LocalAdNetwork::StartLoad(Unit& u) {
  // The outcome is drawn when the load starts, so the random numbers follow the order of the loads
  // and not that of their ends.
  u.fills = Draw(u.type, SettingsOf(u).fill);
  u.state = State::Loading;
  u.due = Now() + SettingsOf(u).latency;
}

void LocalAdNetwork::FinishLoad(Unit& u) {
  bool banner = u.type == AdUnitType::Banner;
  // A banner goes back to idle even when filled, so that it can refresh; `hasAd` remembers its
  // advert instead.
  u.state = banner || !u.fills ? State::Idle : State::Loaded;
  // For a banner `hasAd` is left alone, so after a failed refresh the previous advert stays up,
  // with no new impression.
  if (!u.fills) {
    AdErrorInfo error = LoadError(u);
    TraceFields notice = Line(AdUnitTypeName(u.type), u.id);
    notice["notice"] = "loadFailed";
    notice["error"] = ErrorFields(error);
    Notify(std::move(notice), [type = u.type, id = u.id, error](LocalAdNetwork& n) {
      // Banners are split off here because NoticesOf has no case for them and would return the
      // interstitial notices.
      if (type == AdUnitType::Banner)
        n.banner.loadFailed.Invoke(id, error);
      else
        n.NoticesOf(type).loadFailed.Invoke(id, error);
    });
    return;
  }
  if (!banner) {
    NotifyUnit(u, "loaded", &FullScreenAdNotices::loaded, InfoOf(u));
    return;
  }
  u.hasAd = true;
  NotifyBanner(u, "loaded", &BannerAdNotices::loaded, InfoOf(u));
  // A hidden banner loads without earning; its impression comes with ShowBanner.
  if (u.shown) {
    View().ShowBanner(u.position, u.background);
    NotifyBanner(u, "revenuePaid", &BannerAdNotices::revenuePaid,
                 InfoOf(u, kRevenue[static_cast<size_t>(AdUnitType::Banner)]));
  }
}

void LocalAdNetwork::Tick() {
  // Now() has to be read before `lastReal_` moves, or the time since the last tick would be lost.
  // Afterwards Now() gives the same value until the engine's real time moves on.
  double now = Now();
  clock_ = now;
  lastReal_ = engine_.realTime();
  for (auto& [key, u] : units_) {
    // Loads finish before refreshes are checked, so a banner whose refresh fell due while loading
    // starts anew in this tick. A load started by TickBanner finishes in a later tick at the
    // earliest, even with latency 0.
    if (u.state == State::Loading && now >= u.due - kEpsilon) FinishLoad(u);
    if (u.type == AdUnitType::Banner) TickBanner(u, now);
  }
  if (view_) view_->FitToScreen();
  if (!showing_) return;
  Unit& u = *showing_;
  double elapsed = now - u.shownAt;
  // Waits for the full duration and not just until closing is allowed, so a rewarded advert earns
  // its reward in a headless run. With a window the card stays until the button is pressed.
  if (engine_.config().headless && elapsed >= SettingsOf(u).duration - kEpsilon)
    Close(u);  // no one to press the close button
  else
    View().ShowCard(u.type, elapsed, SettingsOf(u).duration, Closable(u, elapsed));
}

// Each call takes one number from the type's stream whatever the rate, so changing a rate does not
// shift later draws. Rate 0 never succeeds and rate 1 always does, as the fraction stays below 1.
bool LocalAdNetwork::Draw(AdUnitType type, double rate) {
  // 53 random bits as a fraction in [0, 1): the same on every standard library.
  double u = static_cast<double>(streams_[static_cast<size_t>(type)]() >> 11) * 0x1.0p-53;
  return u < rate;
}

// ---------------------------------------------------------------- helpers

LocalAdNetwork::Unit& LocalAdNetwork::UnitOf(AdUnitType type, const std::string& id) {
  // Creates the unit on first use. Type and id are also stored in the unit, because the helpers
  // get just the unit and not its key.
  Unit& u = units_[{type, id}];
  u.type = type;
  u.id = id;
  return u;
}

// For full-screen types; callers must handle banners themselves. A rewarded advert's extra notice
// is not part of the returned type and is raised through `rewarded`.
FullScreenAdNotices& LocalAdNetwork::NoticesOf(AdUnitType type) {
  switch (type) {
    case AdUnitType::Rewarded:
      return rewarded;
    case AdUnitType::AppOpen:
      return appOpen;
    default:
      return interstitial;
  }
}

// A copy of the unit's present state, so a queued notice keeps the placement of its own show
// whatever happens to the unit later.
AdInfo LocalAdNetwork::InfoOf(const Unit& u, double revenue) const {
  return AdInfo{u.id, u.type, kNetworkName, u.placement, revenue};
}

AdErrorInfo LocalAdNetwork::LoadError(const Unit& u) const {
  const AdUnitSettings& s = SettingsOf(u);
  return AdErrorInfo{s.loadErrorCode, s.loadErrorName, s.loadErrorName};
}

// Made on first use, so a network that never puts anything on screen has no view.
HouseAdView& LocalAdNetwork::View() {
  if (!view_) {
    // The network owns the view and the view owns these actions, so a shared pointer here would
    // keep the network alive for ever. It also means the network must be held by a shared_ptr
    // before the first call.
    std::weak_ptr<LocalAdNetwork> weak = weak_from_this();
    auto on = [weak](void (LocalAdNetwork::*action)()) {
      return [weak, action] {
        if (auto self = weak.lock()) ((*self).*action)();
      };
    };
    view_ = std::make_unique<HouseAdView>(engine_,
                                          HouseAdView::Actions{on(&LocalAdNetwork::CloseFullScreen),
                                                               on(&LocalAdNetwork::ClickFullScreen),
                                                               on(&LocalAdNetwork::ClickBanner)});
  }
  return *view_;
}

// The extra fields are merged last, so they would replace a base field of the same name.
void LocalAdNetwork::TraceCall(const Unit& u, const char* call, TraceFields fields) {
  TraceFields line = Line(AdUnitTypeName(u.type), u.id);
  line["call"] = call;
  line.update(fields);
  engine_.trace().Write("ads", line);
}

// Takes the event as a member pointer, so one helper serves all full-screen types: NoticesOf picks
// the object when the notice is raised, and a rewarded advert's common events come from its base.
void LocalAdNetwork::NotifyUnit(
    const Unit& u, const char* notice,
    Event<const std::string&, const AdInfo&> FullScreenAdNotices::*event, AdInfo info) {
  TraceFields line = Line(AdUnitTypeName(u.type), u.id);
  line["notice"] = notice;
  // A load belongs to no show, so its line has no placement.
  if (event != &FullScreenAdNotices::loaded) line["placement"] = info.placement;
  Notify(std::move(line), [type = u.type, event, info](LocalAdNetwork& n) {
    (n.NoticesOf(type).*event).Invoke(info.adUnitId, info);
  });
}

void LocalAdNetwork::NotifyBanner(const Unit& u, const char* notice,
                                  Event<const std::string&, const AdInfo&> BannerAdNotices::*event,
                                  AdInfo info) {
  TraceFields line = Line("banner", u.id);
  line["notice"] = notice;
  Notify(std::move(line),
         [event, info](LocalAdNetwork& n) { (n.banner.*event).Invoke(info.adUnitId, info); });
}

// Defers both the trace line and the event to the callback-queue step, so a handler never runs
// inside the call that caused it and the trace shows the notice when the game gets it.
void LocalAdNetwork::Notify(TraceFields line, std::function<void(LocalAdNetwork&)> raise) {
  engine_.Post([weak = weak_from_this(), line = std::move(line), raise = std::move(raise)] {
    // Holding the network here keeps it alive through the handlers, even if one of them installs
    // another SDK.
    auto self = weak.lock();
    if (!self) return;  // replaced (tests install their own SDK)
    // Written before the handlers run, so calls they make appear after the notice in the trace.
    self->engine_.trace().Write("ads", line);
    raise(*self);
  });
}

}  // namespace fw
