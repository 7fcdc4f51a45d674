// The engine's object registry, scene changes and the frame loop (order in engine.h).
#include "platform/engine.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/analytics/local_analytics.h"
#include "platform/app_info.h"
#include "platform/audio/audio_system.h"
#include "platform/callback_queue.h"
#include "platform/component.h"
#include "platform/error_reports.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs_store.h"
#include "platform/random.h"
#include "platform/scene_builder.h"
#include "platform/trace.h"

namespace fw {

namespace {
thread_local Engine* gCurrent = nullptr;
std::atomic<uint32_t> gNextSerial{1};
// Headless progress of a background load: frames it takes to reach the 0.9 hold.
constexpr int kAsyncLoadFrames = 3;

// A due time counts as reached within a microsecond: a delay given as a float
// (0.15f is a hair above 0.15) must come due on the frame whose clock reaches
// it, not one frame later.
constexpr double kClockTolerance = 1e-6;
bool Reached(double now, double due) { return now + kClockTolerance >= due; }
}  // namespace

struct Engine::Slot {
  std::unique_ptr<GameObject> object;
  uint32_t generation = 1;
};

struct Engine::RoutineRecord {
  RoutineId id;
  Component* owner;
  ObjectId ownerId;
  Routine::HandleType handle;
  double due = 0;
  int startFrame = 0;
  bool finished = false;
};

struct Engine::InvokeRecord {
  Component* owner;
  ObjectId ownerId;
  double due;
  uint64_t seq;
  std::function<void()> call;
};

namespace {

enum class TransformMember { None, Position, Rotation, EulerAngles };

// The transform's world position [x, y, z], rotation quaternion [x, y, z, w]
// or Euler angles in degrees, each in [0, 360).
Json TransformValue(const Transform& t, TransformMember member) {
  if (member == TransformMember::Rotation) {
    Quat q = t.rotation();
    return Json::array({q.x, q.y, q.z, q.w});
  }
  Vec3 v = member == TransformMember::Position ? t.position() : t.eulerAngles();
  return Json::array({v.x, v.y, v.z});
}

}  // namespace

struct Engine::Watch {
  std::string request;
  std::string objectPath;
  std::string component;
  const FieldInfo* field = nullptr;
  TransformMember transform = TransformMember::None;  // a "Transform" watch reads this
  nlohmann::ordered_json last;                        // the last line written
  bool seen = false;
};

uint32_t CurrentEngineSerial() { return gCurrent ? gCurrent->serial() : 0; }

GameObject* ResolveObject(ObjectId id) {
  Engine* e = gCurrent;
  if (!e || id.engine != e->serial()) return nullptr;
  return e->Resolve(id);
}
ObjectId IdOf(const GameObject* o) { return o->id(); }
ObjectId IdOf(const Component* c) { return c->gameObject().id(); }
ObjectId IdOf(const Transform* t) { return t->gameObject().id(); }
void ThrowEmptyHandle(const char* typeName) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(typeName, nullptr, nullptr, &status), std::free);
  throw SceneError(
      fmt::format("reference to a missing {}", status == 0 ? readable.get() : typeName));
}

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
    // No data folder (some tests): preferences live in memory only.
    prefs_ = std::make_unique<PrefsStore>(config_.dataDir.empty() ? std::filesystem::path()
                                                                  : config_.dataDir / "prefs.json");
    app_ = std::make_unique<AppInfo>(config_);
    random_ = std::make_unique<Random>(config_.seed);
    input_ = std::make_unique<Input>(*this);
    physics_ = std::make_unique<PhysicsWorld>(*this);
    audio_ = std::make_unique<AudioSystem>(*this);
  } catch (...) {
    gCurrent = previous_;  // a failed engine must not stay current
    throw;
  }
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

// ---------------------------------------------------------------- objects

GameObject* Engine::Resolve(ObjectId id) const {
  if (id.engine != serial_ || id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  return s.generation == id.generation ? s.object.get() : nullptr;
}

GameObject& Engine::NewObject(std::string name) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.object =
      std::make_unique<GameObject>(*this, ObjectId{serial_, index, s.generation}, std::move(name));
  return *s.object;
}

GameObject& Engine::CreateDetached(std::string name) { return NewObject(std::move(name)); }

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
  GameObject& o = NewObject(std::move(name));
  if (parent) o.transform().SetParent(parent, false);
  GoLive({&o});
  return o;
}

void Engine::GoLive(const std::vector<GameObject*>& roots, Transform* parent) {
  // Register everything first, so Awakes can find every object of the batch.
  std::function<void(GameObject&)> registerTree = [&](GameObject& o) {
    o.live_ = true;
    o.creationOrder_ = nextCreationOrder_++;
    for (auto& c : o.components_) components_.push_back(c.get());
    for (Transform* child : o.transform().children()) registerTree(child->gameObject());
  };
  for (GameObject* root : roots) {
    if (parent) root->transform().SetParent(parent, false);
    if (!root->transform().parent()) roots_.push_back(root);
    registerTree(*root);
    Transform* p = root->transform().parent();
    UpdateActiveInHierarchy(*root, p ? p->gameObject().activeInHierarchy() : true);
  }
  for (GameObject* root : roots) Awaken(*root);
}

void Engine::Discard(GameObject& root) {
  for (Transform* child : std::vector<Transform*>(root.transform().children()))
    Discard(child->gameObject());
  root.transform().DetachFromParent();
  uint32_t index = root.id().index;  // read before the object is freed
  Slot& s = slots_[index];
  ++s.generation;
  s.object.reset();
  freeSlots_.push_back(index);
}

void Engine::UpdateActiveInHierarchy(GameObject& o, bool parentActive) {
  // Only records the flag; callbacks for the change are OnActiveChanged's job.
  o.activeInHierarchy_ = parentActive && o.activeSelf_;
  for (Transform* child : o.transform().children())
    UpdateActiveInHierarchy(child->gameObject(), o.activeInHierarchy_);
}

void Engine::Awaken(GameObject& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    // An earlier Awake may have destroyed the object (the rest never wake) or
    // switched it off (the rest wake when it is next active).
    if (!o.activeInHierarchy_ || o.destroyed_) return;
    Component& c = *o.components_[i];
    if (!c.awoken_) AwakenComponent(c);
  }
  if (!o.activeInHierarchy_ || o.destroyed_) return;
  for (Transform* child : std::vector<Transform*>(o.transform().children()))
    Awaken(child->gameObject());
}

void Engine::AwakenComponent(Component& c) {
  c.awoken_ = true;
  Guard(&c, "Awake", [&] { c.Awake(); });
  if (c.gameObject().destroyed_) return;
  if (c.enabled_ && c.gameObject().activeInHierarchy_ && !c.onEnableCalled_) {
    c.onEnableCalled_ = true;
    Guard(&c, "OnEnable", [&] { c.OnEnable(); });
  }
  // Phones deliver "resumed" at launch; analytics counts on it.
  Guard(&c, "OnApplicationPause", [&] { c.OnApplicationPause(false); });
  if (!c.startQueued_) {
    c.startQueued_ = true;
    pendingStarts_.push_back(&c);
  }
}

void Engine::OnComponentAdded(Component& c) {
  GameObject& o = c.gameObject();
  if (!o.live_) return;
  components_.push_back(&c);
  if (o.activeInHierarchy_ && !o.destroyed_) AwakenComponent(c);
}

void Engine::OnActiveChanged(GameObject& o) {
  if (!o.live_) return;
  // Walk the subtree, comparing the old flag with the new one.
  std::function<void(GameObject&, bool)> walk = [&](GameObject& g, bool parentActive) {
    bool was = g.activeInHierarchy_;
    bool now = parentActive && g.activeSelf_;
    g.activeInHierarchy_ = now;
    if (was != now && !g.destroyed_) {
      for (size_t i = 0; i < g.components_.size(); ++i) {
        // As in Awaken: an earlier callback ended or switched off the object, and
        // the walk it started has already seen to the subtree.
        if (now && (g.destroyed_ || !g.activeInHierarchy_)) return;
        Component& c = *g.components_[i];
        if (now) {
          if (!c.awoken_) {
            AwakenComponent(c);
          } else if (c.enabled_ && !c.onEnableCalled_) {
            c.onEnableCalled_ = true;
            Guard(&c, "OnEnable", [&] { c.OnEnable(); });
          }
        } else {
          StopRoutines(c);  // routines end when their object is switched off
          if (c.onEnableCalled_) {
            c.onEnableCalled_ = false;
            Guard(&c, "OnDisable", [&] { c.OnDisable(); });
          }
        }
      }
    }
    for (Transform* child : std::vector<Transform*>(g.transform().children()))
      walk(child->gameObject(), now);
  };
  Transform* p = o.transform().parent();
  walk(o, p ? p->gameObject().activeInHierarchy_ : true);
}

void Engine::OnReparented(GameObject& o, bool wasRoot) {
  if (!o.live_) return;
  bool isRoot = o.transform().parent() == nullptr;
  if (wasRoot && !isRoot) std::erase(roots_, &o);
  if (!wasRoot && isRoot && !o.destroyed_) roots_.push_back(&o);
  OnActiveChanged(o);
}

GameObject& Engine::Instantiate(const Prefab& prefab, Vec3 position, Quat rotation,
                                Transform* parent) {
  if (!prefab) throw SceneError("Instantiate of an empty template");
  GameObject& root = BuildTemplate(*this, *prefab.data());
  if (parent) root.transform().SetParent(parent, false);
  root.transform().SetPosition(position);
  root.transform().SetRotation(rotation);
  GoLive({&root});
  return root;
}

GameObject& Engine::Instantiate(const Prefab& prefab, Transform* parent) {
  if (!prefab) throw SceneError("Instantiate of an empty template");
  GameObject& root = BuildTemplate(*this, *prefab.data());
  if (parent) root.transform().SetParent(parent, false);
  GoLive({&root});
  return root;
}

Prefab Engine::LoadPrefab(std::string_view assetPath) {
  auto it = prefabs_.find(assetPath);
  if (it != prefabs_.end()) return it->second;
  Prefab p(ReadTemplateData(config_.assets, assetPath));
  prefabs_.emplace(std::string(assetPath), p);
  return p;
}

void Engine::MarkDestroyed(GameObject& o) {
  o.destroyed_ = true;
  for (auto& c : o.components_) StopRoutines(*c);
  for (Transform* child : o.transform().children()) MarkDestroyed(child->gameObject());
}

void Engine::Destroy(GameObject& o, float delaySeconds) {
  if (o.destroyed_) return;
  if (delaySeconds > 0) {
    delayedDestroys_.emplace_back(gameTime_ + delaySeconds, o.id());
    return;
  }
  MarkDestroyed(o);
  destroyQueue_.push_back(&o);
}

void Engine::DestroyImmediate(GameObject& o) {
  if (!Resolve(o.id())) return;
  MarkDestroyed(o);
  Release(o);
}

void Engine::Release(GameObject& o) {
  // Destroy callbacks for the whole subtree first, then unlink and free.
  std::function<void(GameObject&)> notify = [&](GameObject& g) {
    g.destroyed_ = true;
    for (auto& c : g.components_) {
      StopRoutines(*c);
      if (c->awoken_ && g.live_) {
        if (c->onEnableCalled_) {
          c->onEnableCalled_ = false;
          Guard(c.get(), "OnDisable", [&] { c->OnDisable(); });
        }
        Guard(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
      }
    }
    for (Transform* child : std::vector<Transform*>(g.transform().children()))
      notify(child->gameObject());
  };
  notify(o);
  std::function<void(GameObject&)> unlink = [&](GameObject& g) {
    for (Transform* child : std::vector<Transform*>(g.transform().children()))
      unlink(child->gameObject());
    g.transform().DetachFromParent();
    if (!g.transform().parent()) std::erase(roots_, &g);
    Slot& s = slots_[g.id().index];
    ++s.generation;
    graveyard_.push_back(std::move(s.object));
    freeSlots_.push_back(g.id().index);
  };
  unlink(o);
}

void Engine::DontDestroyOnLoad(GameObject& o) {
  o.transform().root().gameObject().survives_ = true;
}

std::vector<GameObject*> Engine::rootObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* r : roots_)
    if (!r->survives_ && !r->destroyed_) out.push_back(r);
  return out;
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
  auto slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (GameObject* r : roots_) {
      if (r->name() != rootName || !r->activeInHierarchy_ || r->destroyed_) continue;
      Transform* t = r->transform().Find(nameOrPath.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy_ && !t->gameObject().destroyed_)
        return &t->gameObject();
    }
    return nullptr;
  }
  for (const Slot& s : slots_) {
    GameObject* o = s.object.get();
    if (o && o->live_ && o->activeInHierarchy_ && !o->destroyed_ && o->name() == nameOrPath)
      return o;
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  // Creation order keeps the choice deterministic when several share a tag.
  GameObject* best = nullptr;
  for (const Slot& s : slots_) {
    GameObject* o = s.object.get();
    if (o && o->live_ && o->activeInHierarchy_ && !o->destroyed_ && o->tag() == tag &&
        (!best || o->creationOrder_ < best->creationOrder_))
      best = o;
  }
  return best;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const Slot& s : slots_) {
    GameObject* o = s.object.get();
    if (o && o->live_ && o->activeInHierarchy_ && !o->destroyed_ && o->tag() == tag)
      out.push_back(o);
  }
  std::sort(out.begin(), out.end(),
            [](GameObject* a, GameObject* b) { return a->creationOrder_ < b->creationOrder_; });
  return out;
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
  accumulator_ = 0;  // between frames: the next frame brings the scene's first time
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
  accumulator_ = deltaTime_;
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
  std::erase_if(pendingStarts_, [](Component* c) { return c->gameObject().destroyed_; });
  graveyard_.clear();
}

// ---------------------------------------------------------------- frame loop

void Engine::RunFrame(double realSeconds) {
  clockTime_ = std::max(clockTime_, realSeconds);  // the wall clock goes on while paused
  if (paused_ || quitDone_) return;
  gCurrent = this;
  AdvanceTime(realSeconds);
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
  prefs_->Tick(realTime_);
  trace_->EndFrame();
}

void Engine::AdvanceTime(double realSeconds) {
  double realDelta = std::clamp(realSeconds - realTime_, 0.0, 1.0 / 3.0);
  if (frame_ == 0) realDelta = std::max(0.0, std::min(realSeconds, 1.0 / 3.0));
  realTime_ = realSeconds;
  ++frame_;
  unscaledDeltaTime_ = static_cast<float>(realDelta);
  double gameDelta = realDelta * timeScale_;
  deltaTime_ = static_cast<float>(gameDelta);
  gameTime_ += gameDelta;
  accumulator_ += gameDelta;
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
    GameObject& o = c->gameObject();
    if (o.destroyed_ || !Resolve(o.id())) continue;
    if (!o.activeInHierarchy_ || !c->enabled_) {
      startsWaiting_.push_back(c);  // starts when first active and enabled
      continue;
    }
    c->started_ = true;
    Guard(c, "Start", [c] { c->Start(); });
  }
  pendingStarts_.swap(startsWaiting_);
}

void Engine::RunFixedSteps() {
  constexpr double kStep = kFixedStep;
  for (int steps = 0; accumulator_ + 1e-9 >= kStep; ++steps) {
    if (steps == kMaxFixedSteps) {
      // Behind by more than a frame can catch up: drop the rest, as engines do,
      // rather than fall further behind with every frame.
      int dropped = static_cast<int>((accumulator_ + 1e-9) / kStep);
      accumulator_ = 0;
      trace_->Write("steps", {{"dropped", dropped}});
      break;
    }
    accumulator_ -= kStep;
    Broadcast("FixedUpdate", [](Component& c) { c.FixedUpdate(); });
    physics_->Step(kFixedStep);
    physics_->DispatchNotices();
    CheckWatches();
  }
}

void Engine::RunUpdates() {
  Broadcast("Update", [](Component& c) { c.Update(); });
}

void Engine::RunInvokesAndRoutines() {
  // Delayed destructions and calls, in due order, then call order.
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (Reached(gameTime_, delayedDestroys_[i].first)) {
      if (GameObject* o = Resolve(delayedDestroys_[i].second)) Destroy(*o);
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  std::vector<InvokeRecord> due;
  for (size_t i = 0; i < invokes_.size();) {
    if (Reached(gameTime_, invokes_[i].due)) {
      due.push_back(std::move(invokes_[i]));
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
    Guard(inv.owner, "Invoke", inv.call);
  }

  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineRecord& r = *routines_[i];
    if (r.finished || r.startFrame >= frame_) continue;
    auto& p = r.handle.promise();
    bool ready = false;
    switch (p.waitKind) {
      case WaitKind::None:
      case WaitKind::Frame:
        ready = true;
        break;
      case WaitKind::GameSeconds:
        ready = p.waitSeconds <= 0 || Reached(gameTime_, r.due);
        break;
      case WaitKind::RealSeconds:
        ready = p.waitSeconds <= 0 || Reached(realTime_, r.due);
        break;
    }
    if (ready) ResumeRoutine(r);
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineRecord>& r) {
    if (r->finished && r->handle) r->handle.destroy();
    return r->finished;
  });
}

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
  auto rec = std::make_unique<RoutineRecord>();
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
  r.startFrame = frame_;
  if (p.waitKind == WaitKind::GameSeconds) r.due = gameTime_ + p.waitSeconds;
  if (p.waitKind == WaitKind::RealSeconds) r.due = realTime_ + p.waitSeconds;
}

void Engine::StopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (r->id == id) r->finished = true;
}

void Engine::StopRoutines(const Component& owner) {
  for (auto& r : routines_)
    if (r->owner == &owner) r->finished = true;
}

void Engine::ScheduleInvoke(Component& owner, std::function<void()> call, float seconds) {
  invokes_.push_back({&owner, owner.gameObject().id(), gameTime_ + std::max(0.0f, seconds),
                      nextInvokeSeq_++, std::move(call)});
}

void Engine::RunLateUpdatesAndQueue() {
  Broadcast("LateUpdate", [](Component& c) { c.LateUpdate(); });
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
    std::vector<GameObject*> batch;
    batch.swap(destroyQueue_);
    for (GameObject* o : batch)
      if (Resolve(o->id())) Release(*o);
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
  auto colon = request.rfind(':');
  auto dot = request.find('.', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || dot == std::string::npos || colon == 0)
    throw DataError("--watch", request, "", "expected OBJECT/PATH:Component.field");
  Watch w;
  w.request = request;
  w.objectPath = request.substr(0, colon);
  w.component = request.substr(colon + 1, dot - colon - 1);
  std::string field = request.substr(dot + 1);
  if (w.component == "Transform") {
    using M = TransformMember;
    w.transform = field == "position"      ? M::Position
                  : field == "rotation"    ? M::Rotation
                  : field == "eulerAngles" ? M::EulerAngles
                                           : M::None;
    if (w.transform == M::None)
      throw DataError("--watch", w.objectPath, field,
                      "a Transform watch reads position, rotation or eulerAngles");
    watches_.push_back(std::move(w));
    return;
  }
  const TypeInfo* type = ComponentRegistry::Global().Find(w.component);
  if (!type) throw DataError("--watch", w.objectPath, w.component, "unknown component type");
  w.field = type->FindField(field);
  if (!w.field) throw DataError("--watch", w.objectPath, field, "unknown field of " + w.component);
  watches_.push_back(std::move(w));
}

void Engine::CheckWatches() {
  // As Find, but inactive objects count too: a watch tells them from missing ones.
  auto findAny = [this](std::string_view nameOrPath) -> GameObject* {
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
  };
  for (Watch& w : watches_) {
    GameObject* o = Find(w.objectPath);
    bool active = o != nullptr;
    if (!o) o = findAny(w.objectPath);
    Json value;  // null while the object or component is missing
    bool found = false;
    if (o && w.transform != TransformMember::None) {
      value = TransformValue(o->transform(), w.transform);
      found = true;
    } else if (Component* c = o ? o->GetComponentByType(w.component) : nullptr) {
      value = w.field->show(*c);
      found = true;
    }
    nlohmann::ordered_json line = {{"path", w.request}, {"value", value}};
    if (!found)
      line["missing"] = true;
    else if (!active)
      line["active"] = false;
    if (w.seen && line == w.last) continue;
    w.seen = true;
    w.last = line;
    trace_->Write("watch", line);
  }
}

}  // namespace fw
