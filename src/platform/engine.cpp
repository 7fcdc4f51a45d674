// The engine's start and end, scene changes, the frame loop (order in engine.h),
// routines and delayed calls; objects live in engine_objects.cpp.
#include "platform/engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/analytics/local_analytics.h"
#include "platform/app_info.h"
#include "platform/audio/audio_system.h"
#include "platform/callback_queue.h"
#include "platform/component.h"
#include "platform/engine_internal.h"
#include "platform/error_reports.h"
#include "platform/frame_clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs_store.h"
#include "platform/random.h"
#include "platform/scene_builder.h"
#include "platform/trace.h"
#include "platform/watches.h"

namespace fw {

namespace {
thread_local Engine* gCurrent = nullptr;
std::atomic<uint32_t> gNextSerial{1};
// Headless progress of a background load: frames it takes to reach the 0.9 hold.
constexpr int kAsyncLoadFrames = 3;
bool Reached(double now, double due) { return FrameClock::Reached(now, due); }
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      serial_(gNextSerial++),
      previous_(gCurrent),
      queue_(std::make_shared<CallbackQueue>()) {
  gCurrent = this;
  try {
    Log::SetMainThread();
    Log::SetEcho(config_.echoLog);
    // Silent from the first scene's creation on in release builds; the boot
    // component only confirms the switch.
    Log::SetEnabled(config_.developmentBuild);
    trace_ = std::make_unique<Trace>(*this, config_.tracePath);
    errors_ = std::make_unique<ErrorReports>(*trace_);
    // No data folder (some tests): preferences live in memory only. With a
    // player at the screen, no frame waits for the disk's periodic saves.
    prefs_ = std::make_unique<PrefsStore>(
        config_.dataDir.empty() ? std::filesystem::path() : config_.dataDir / "prefs.json",
        !config_.headless);
    app_ = std::make_unique<AppInfo>(config_);
    random_ = std::make_unique<Random>(config_.seed);
    input_ = std::make_unique<Input>(*this);
    physics_ = std::make_unique<PhysicsWorld>(*this);
    audio_ = std::make_unique<AudioSystem>(*this);
    ReserveForPlay();
  } catch (...) {
    gCurrent = previous_;  // a failed engine must not stay current
    throw;
  }
}

void Engine::ReserveForPlay() {
  // Room for what frames of play queue (destructions, delayed calls, routines),
  // made up front so that play itself allocates nothing.
  constexpr size_t kRoom = 64, kReadyRoutines = 16;
  destroyQueue_.reserve(kRoom);
  releasing_.reserve(kRoom);
  graveyard_.reserve(kRoom);
  delayedDestroys_.reserve(kRoom);
  invokes_.reserve(kRoom);
  dueInvokes_.reserve(kRoom);
  routines_.reserve(kRoom);
  spareRoutines_.reserve(kRoom);
  for (size_t i = 0; i < kReadyRoutines; ++i)
    spareRoutines_.push_back(std::make_unique<RoutineRecord>());
}

Engine::~Engine() {
  Quit();
  // Free everything while this engine is still current, so handles and
  // component destructors see a consistent world.
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  for (GameObject* root : std::vector<GameObject*>(roots_)) Release(*root);
  graveyard_.clear();
  services_.clear();
  slots_.clear();
  physics_.reset();
  audio_.reset();
  analytics_.reset();
  trace_->Flush();
  gCurrent = previous_;
}

Engine& Engine::Current() {
  if (!gCurrent) throw SceneError("no engine is running");
  return *gCurrent;
}
Engine* Engine::CurrentOrNull() { return gCurrent; }

std::filesystem::path Engine::AssetPath(std::string_view assetPath) const {
  std::filesystem::path file = AssetFilePath(config_.assets, assetPath);  // rejects leaving paths
  if (config_.generatedAssets.empty() || std::filesystem::exists(file)) return file;
  std::filesystem::path made = config_.generatedAssets / std::filesystem::path(assetPath);
  return std::filesystem::exists(made) ? made : file;
}

// ---------------------------------------------------------------- errors

void Engine::Guard(Component* c, const char* callback, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ReportError(c ? &c->gameObject() : nullptr, c ? c->TypeName() : "", callback, e.what());
  }
}

void Engine::ReportError(const GameObject* o, std::string_view component, std::string_view callback,
                         std::string_view message) {
  errors_->Report(o ? o->path() : "", component, callback, message);
}

bool Engine::CanReceive(const Component& c) const {
  const GameObject& o = c.gameObject();
  return o.live_ && !o.destroyed_ && o.activeInHierarchy_ && c.enabled_ && c.started_;
}

// ---------------------------------------------------------------- scenes

std::shared_ptr<const SceneData> Engine::ReadScene(std::string_view name) const {
  return ReadSceneData(config_.assets, name);
}

void Engine::LoadSceneNow(std::string_view name) {
  auto data = ReadScene(name);
  ActivateScene(std::string(name), *data);
  clock_.ClearSteps();  // between frames: the next frame brings the scene's first time
}

void Engine::LoadScene(std::string_view name) { pendingScene_ = std::string(name); }

AsyncLoad& Engine::LoadSceneAsync(std::string_view name) {
  auto load = std::make_unique<AsyncLoad>();
  load->name_ = std::string(name);
  std::filesystem::path assets = config_.assets;
  std::string sceneName(name);
  load->job_ = std::async(std::launch::async,
                          [assets, sceneName] { return ReadSceneData(assets, sceneName); });
  asyncLoads_.push_back(std::move(load));
  return *asyncLoads_.back();
}

float AsyncLoad::progress() const {
  if (done_) return 1.0f;
  // Exactly 0.9 at the hold (0.9f * 3 / 3 rounds below it), so `progress >= 0.9f` holds there.
  if (framesElapsed_ >= kAsyncLoadFrames) return 0.9f;
  return 0.9f * static_cast<float>(framesElapsed_) / kAsyncLoadFrames;
}

void Engine::UpdateAsyncLoads() {
  for (size_t i = 0; i < asyncLoads_.size(); ++i) {
    AsyncLoad& load = *asyncLoads_[i];
    if (load.done_) continue;
    if (load.framesElapsed_ < kAsyncLoadFrames) {
      ++load.framesElapsed_;
      continue;
    }
    if (!load.allowSceneActivation) continue;
    load.done_ = true;
    try {
      auto data = load.job_.get();  // deterministic: waits for the worker if it lags
      ActivateScene(load.name_, *data);
    } catch (const DataError& e) {
      Log::EngineError(e.what());
    }
  }
  // Finished loads stay readable by whoever holds them until the engine ends.
}

void Engine::ApplyPendingScene() {
  UpdateAsyncLoads();
  if (pendingScene_.empty()) return;
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  try {
    auto data = ReadScene(name);
    ActivateScene(name, *data);
  } catch (const DataError& e) {
    Log::EngineError(e.what());
  }
}

void Engine::ActivateScene(std::string name, const SceneData& data) {
  std::vector<GameObject*> built = BuildScene(*this, data);  // throws before anything changes
  DestroyNonSurvivors();
  physics_->Rebuild();
  // The old scene's leftover step time is dropped: a scene's fixed steps fall on
  // the same frames of its own as in a run that opened it first (a replayed level
  // meets the same steps). The time of the frame that opens it still counts.
  clock_.RestartSteps();
  activeScene_ = std::move(name);
  trace_->Write("scene", {{"name", activeScene_}});
  GoLive(built);
  sceneLoaded.Invoke(activeScene_);
}

void Engine::DestroyNonSurvivors() {
  std::vector<GameObject*> doomed;
  for (GameObject* r : roots_)
    if (!r->survives_) doomed.push_back(r);
  for (GameObject* r : doomed) MarkDestroyed(*r);
  for (GameObject* r : doomed) Release(*r);
  std::erase_if(destroyQueue_, [&](GameObject* g) { return !Resolve(g->id()); });
  FreeGraveyard();
}

void Engine::FreeGraveyard() {
  if (graveyard_.empty()) return;
  std::erase_if(components_, [](Component* c) { return c->gameObject().destroyed_; });
  std::erase_if(pendingStarts_, [](Component* c) { return !c || c->gameObject().destroyed_; });
  graveyard_.clear();
}

// ---------------------------------------------------------------- frame loop

void Engine::RunFrame(double realSeconds) {
  clockTime_ = std::max(clockTime_, realSeconds);  // the wall clock goes on while paused
  if (paused_ || quitDone_) return;
  gCurrent = this;
  clock_.BeginFrame(realSeconds, timeScale_);
  audio_->Tick();
  ApplyPendingScene();
  RunPendingStarts();
  input_->Deliver();
  RunFixedSteps();
  RunPendingStarts();
  RunUpdates();
  RunInvokesAndRoutines();
  RunLateUpdatesAndQueue();
  RemoveDestroyed();
  CheckWatches();
  prefs_->Tick(clock_.realTime());
  trace_->EndFrame();
}

void Engine::SetTimeScale(float s) {
  timeScale_ = std::max(0.0f, s);
  trace_->Write("timescale", {{"value", timeScale_}});
}

void Engine::RunPendingStarts() {
  // Two buffers swapped each pass, so that components waiting for their object
  // to become active cost no allocation a frame.
  startsWaiting_.clear();
  // Index loop: a Start may create objects whose Starts join this pass.
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* c = pendingStarts_[i];
    if (!c) continue;  // queued again further on (Restart)
    GameObject& o = c->gameObject();
    if (o.destroyed_ || !Resolve(o.id())) continue;
    if (!o.activeInHierarchy_ || !c->enabled_) {
      startsWaiting_.push_back(c);  // starts when first active and enabled
      continue;
    }
    c->started_ = true;
    o.noticesTaken_ |= c->callbacks_;
    Guard(c, "Start", [c] { c->Start(); });
  }
  pendingStarts_.swap(startsWaiting_);
}

void Engine::RunFixedSteps() {
  while (clock_.NextStep()) {
    Broadcast("FixedUpdate", kFixedUpdateCall, [](Component& c) { c.FixedUpdate(); });
    physics_->Step(kFixedStep);
    physics_->DispatchNotices();
    CheckWatches();
  }
  if (int dropped = clock_.droppedSteps()) trace_->Write("steps", {{"dropped", dropped}});
}

void Engine::RunUpdates() {
  Broadcast("Update", kUpdateCall, [](Component& c) { c.Update(); });
}

void Engine::RunInvokesAndRoutines() {
  // Delayed destructions and calls, in due order, then call order.
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (Reached(clock_.gameTime(), delayedDestroys_[i].first)) {
      if (GameObject* o = Resolve(delayedDestroys_[i].second)) Destroy(*o);
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  std::vector<InvokeRecord>& due = dueInvokes_;  // kept: play allocates nothing
  due.clear();
  for (size_t i = 0; i < invokes_.size();) {
    if (Reached(clock_.gameTime(), invokes_[i].due)) {
      due.push_back(invokes_[i]);
      invokes_.erase(invokes_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  std::sort(due.begin(), due.end(), [](const InvokeRecord& a, const InvokeRecord& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& inv : due) {
    GameObject* o = Resolve(inv.ownerId);
    if (!o || o->destroyed_) continue;
    Guard(inv.owner, "Invoke", [&inv] { (inv.owner->*inv.method)(); });
  }

  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineRecord& r = *routines_[i];
    if (r.finished || r.startFrame >= clock_.frame()) continue;
    auto& p = r.handle.promise();
    bool ready = false;
    switch (p.waitKind) {
      case WaitKind::None:
      case WaitKind::Frame:
        ready = true;
        break;
      case WaitKind::GameSeconds:
        ready = p.waitSeconds <= 0 || Reached(clock_.gameTime(), r.due);
        break;
      case WaitKind::RealSeconds:
        ready = p.waitSeconds <= 0 || Reached(clock_.realTime(), r.due);
        break;
    }
    if (ready) ResumeRoutine(r);
  }
  // Finished records are kept for later routines.
  size_t kept = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    std::unique_ptr<RoutineRecord>& r = routines_[i];
    if (!r->finished) {
      if (kept != i) routines_[kept] = std::move(r);
      ++kept;
      continue;
    }
    if (r->handle) r->handle.destroy();
    spareRoutines_.push_back(std::move(r));
  }
  routines_.resize(kept);
}

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
  std::unique_ptr<RoutineRecord> rec;
  if (spareRoutines_.empty()) {
    rec = std::make_unique<RoutineRecord>();
  } else {
    rec = std::move(spareRoutines_.back());
    spareRoutines_.pop_back();
    *rec = RoutineRecord{};
  }
  rec->id = nextRoutineId_++;
  rec->owner = &owner;
  rec->ownerId = owner.gameObject().id();
  rec->handle = routine.Release();
  RoutineRecord& r = *rec;
  routines_.push_back(std::move(rec));
  ResumeRoutine(r);
  return r.id;
}

void Engine::ResumeRoutine(RoutineRecord& r) {
  GameObject* o = Resolve(r.ownerId);
  if (!o || o->destroyed_) {
    r.finished = true;
    return;
  }
  r.handle.resume();
  auto& p = r.handle.promise();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      ReportError(o, r.owner->TypeName(), "routine", e.what());
    }
    r.finished = true;
    return;
  }
  if (r.handle.done()) {
    r.finished = true;
    return;
  }
  r.startFrame = clock_.frame();
  if (p.waitKind == WaitKind::GameSeconds) r.due = clock_.gameTime() + p.waitSeconds;
  if (p.waitKind == WaitKind::RealSeconds) r.due = clock_.realTime() + p.waitSeconds;
}

void Engine::StopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (r->id == id) r->finished = true;
}

void Engine::StopRoutines(const Component& owner) {
  for (auto& r : routines_)
    if (r->owner == &owner) r->finished = true;
}

void Engine::ScheduleInvoke(Component& owner, void (Component::*method)(), float seconds) {
  invokes_.push_back({&owner, owner.gameObject().id(), clock_.gameTime() + std::max(0.0f, seconds),
                      nextInvokeSeq_++, method});
}

void Engine::RunLateUpdatesAndQueue() {
  Broadcast("LateUpdate", kLateUpdateCall, [](Component& c) { c.LateUpdate(); });
  Log::DrainThreadLines();
  // Index loop: a service's tick may make another service.
  for (size_t i = 0; i < services_.size(); ++i) {
    EngineService& service = *services_[i].second;
    Guard(nullptr, "service", [&service] { service.Tick(); });
  }
  queue_->Drain([this](const std::function<void()>& fn) { Guard(nullptr, "queued callback", fn); });
}

void Engine::Post(std::function<void()> fn) { queue_->Post(std::move(fn)); }

AnalyticsSdk& Engine::analytics() {
  if (!analytics_) SetAnalytics(std::make_shared<LocalAnalytics>(*this));
  return *analytics_;
}

void Engine::SetAnalytics(std::shared_ptr<AnalyticsSdk> sdk) {
  sdk->mainThreadQueue_ = queue_;
  analytics_ = std::move(sdk);
}

void Engine::RemoveDestroyed() {
  // Destroy callbacks may queue more destructions; drain until quiet.
  while (!destroyQueue_.empty()) {
    // Two buffers swapped, as the Start passes do, so destroying allocates nothing.
    releasing_.swap(destroyQueue_);
    for (GameObject* o : releasing_)
      if (Resolve(o->id())) Release(*o);
    releasing_.clear();
  }
  FreeGraveyard();
}

// ---------------------------------------------------------------- application

void Engine::Pause() {
  if (paused_ || quitDone_) return;
  paused_ = true;
  NotifyAwake("OnApplicationPause", [](Component& c) { c.OnApplicationPause(true); });
  prefs_->Save();
  if (analytics_) analytics_->Flush();
}

void Engine::Resume() {
  if (!paused_) return;
  paused_ = false;
  NotifyAwake("OnApplicationPause", [](Component& c) { c.OnApplicationPause(false); });
}

void Engine::Quit() {
  if (quitDone_) return;
  quitDone_ = true;
  quitRequested_ = true;
  gCurrent = this;
  NotifyAwake("OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
  if (analytics_) analytics_->Close();
  for (GameObject* root : std::vector<GameObject*>(roots_)) {
    MarkDestroyed(*root);
    Release(*root);
  }
  components_.clear();
  pendingStarts_.clear();
  graveyard_.clear();
  prefs_->Save();
  errors_->WriteRepeats();
  trace_->Flush();
}

// ---------------------------------------------------------------- watches

void Engine::AddWatch(const std::string& request) {
  if (!watches_) watches_ = std::make_unique<Watches>();
  watches_->Add(request);
}

void Engine::CheckWatches() {
  if (watches_) watches_->Check(*this);
}

GameObject* Engine::FindAny(std::string_view nameOrPath) const {
  auto slash = nameOrPath.find('/');
  for (GameObject* r : roots_) {
    if (r->destroyed_ || r->name() != nameOrPath.substr(0, slash)) continue;
    if (slash == std::string_view::npos) return r;
    if (Transform* t = r->transform().Find(nameOrPath.substr(slash + 1)))
      if (!t->gameObject().destroyed_) return &t->gameObject();
  }
  if (slash != std::string_view::npos) return nullptr;
  for (const Slot& s : slots_) {
    GameObject* o = s.object.get();
    if (o && o->live_ && !o->destroyed_ && o->name() == nameOrPath) return o;
  }
  return nullptr;
}

}  // namespace fw
