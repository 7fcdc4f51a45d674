// The engine: owns the objects, the active scene, the clocks, physics, input,
// preferences, log and trace, and runs the frame loop.
//
// One frame (RunFrame), in this order:
//  1. advance time (frame_clock.h: real delta capped at 1/3 s; game delta = real delta x
//     time scale)
//  2. apply a pending scene change (the last requested wins); a new scene starts
//     with no fixed-step time left over from the old one
//  3. pending Starts
//  4. input events of this frame, delivered as notices
//  5. fixed steps while the accumulator holds 0.02 s of game time: every FixedUpdate,
//     one physics step, then its notices (contact begins, trigger enters, trigger stays);
//     at most 8 a frame, the rest of the accumulator dropped (a `steps` trace line)
//  6. pending Starts again, then every Update
//  7. due delayed calls, then routines whose wait is over
//  8. every LateUpdate, then the engine's services tick (the ad network, web
//     requests), then the main-thread callback queue, in the order queued
//  9. remove destroyed objects (OnDestroy runs)
// A scene error or exception inside one callback ends that callback only and is
// reported (stderr and the trace's `error` line).
//
// Everything here runs on the main thread, except Post(), which any thread may call.
// One engine is current per thread at a time; game code reaches it via Engine::Current().
// The scene builder and the engine layer's own parts reach further in through
// engine_internal.h; watches live in watches.h.
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/frame_clock.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/prefab.h"
#include "platform/routine.h"

namespace fw {

class AnalyticsSdk;
class AppInfo;
class AudioSystem;
class CallbackQueue;
class Device;
class Input;
class PhysicsWorld;
class PrefsStore;
class Random;
class Trace;
class ErrorReports;
class EngineParts;
class Watches;
struct SceneData;

struct EngineConfig {
  std::filesystem::path assets = "assets";  // scenes, templates, resources
  // Files the build makes (the sounds), found here when `assets` lacks them.
  std::filesystem::path generatedAssets = FW_GENERATED_ASSETS;
  std::filesystem::path dataDir;    // preferences and other stored data
  std::filesystem::path tracePath;  // empty: no trace
  // No one at the screen: adverts close themselves, the ad network runs only
  // when configured, and the periodic preference saves may hold up a frame.
  bool headless = true;
  uint64_t seed = 1;
  int screenWidth = 720;
  int screenHeight = 1280;
  bool developmentBuild = FW_DEVELOPMENT_BUILD;
  // The backend's device (device.h); null: these fixed facts and a virtual wall
  // clock, so runs repeat. The facts are checked either way.
  std::shared_ptr<const Device> device;
  std::string deviceModel = "Desktop";
  std::string reachability = "wifi";               // wifi | cellular | none
  std::string clockStart = "2026-01-01T12:00:00";  // the virtual wall clock at real time 0
  // SDL's audio driver, unless SDL_AUDIODRIVER names one; empty: the system's.
  std::string audioDriver = "dummy";
  bool echoLog = false;  // mirror log lines to stdout/stderr
  // Remote configuration values (JSON object of strings); empty: <dataDir>/remote-config.json.
  std::filesystem::path remoteConfig;
  // The remote configuration keys the game reads: any other key in the file is
  // one warning, as a misspelt key would otherwise go unnoticed. Empty: no check.
  std::vector<std::string> remoteConfigKeys;
  // The local ad network's settings; empty: <dataDir>/ad-network.json. Headless runs
  // have no ad network unless that file exists; the window always runs one.
  std::filesystem::path adNetwork;
};

// A facility of the engine layer that lives as long as its engine (made on first
// use, freed with it, after its objects) and ticks once a frame at step 8, just
// before the callback queue: what it posts there runs in that same frame.
class EngineService {
 public:
  virtual ~EngineService() = default;
  virtual void Tick() = 0;
};

// Progress of a background scene load. Reading and parsing run on a worker
// thread; the scene is created on the main thread once activation is allowed.
// The engine keeps every load it started, done or not, until it ends itself:
// the reference LoadSceneAsync returns stays valid for the engine's whole life.
class AsyncLoad {
 public:
  float progress() const;  // stops at 0.9 until allowSceneActivation
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;

 private:
  friend class Engine;
  std::string name_;
  int framesElapsed_ = 0;
  bool parsed_ = false;
  bool done_ = false;
  std::future<std::shared_ptr<const SceneData>> job_;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this thread; SceneError when none exists.
  static Engine& Current();
  static Engine* CurrentOrNull();
  uint32_t serial() const { return serial_; }
  const EngineConfig& config() const { return config_; }
  // The desktop runner follows the window's drawable size; the layout reads it each frame.
  void SetScreenSize(int width, int height) {
    config_.screenWidth = width;
    config_.screenHeight = height;
  }

  // ---- Frame loop ----
  // Runs one frame whose real time is `realSeconds` since launch.
  void RunFrame(double realSeconds);
  // Set by RequestQuit (the game's quit question) and by Quit; the runners stop on it.
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }
  // Application pause/resume/quit notices (the runners call these).
  void Pause();
  void Resume();
  bool paused() const { return paused_; }
  void Quit();  // quit notices, destroy callbacks, then preferences saved

  // ---- Scenes ----
  // Creates the scene now (start-up, tests). Throws DataError and leaves the
  // current scene untouched when the file is broken.
  void LoadSceneNow(std::string_view name);
  // Applied at the start of the next frame; a broken scene is reported and the old one stays.
  void LoadScene(std::string_view name);
  AsyncLoad& LoadSceneAsync(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }
  std::vector<GameObject*> rootObjects() const;
  Event<const std::string&> sceneLoaded;

  // ---- Objects ----
  // The objects that CreateObject, Instantiate and the finds return stay valid
  // until the engine removes them: at step 9 of the frame they are destroyed in
  // (a delayed destruction counts from the frame it falls due), or when a scene
  // change that they do not survive takes them, or at Quit; DestroyImmediate
  // ends them at once. Keep a Handle to hold on to one across frames: it reads
  // empty after.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Builds a template under `parent` (or as a root); Awakes run at once.
  GameObject& Instantiate(const Prefab& prefab, Vec3 position, Quat rotation,
                          Transform* parent = nullptr);
  GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
  Prefab LoadPrefab(std::string_view assetPath);        // DataError when broken
  void Destroy(GameObject& o, float delaySeconds = 0);  // end of frame, or after a game-time delay
  void DestroyImmediate(GameObject& o);
  void DontDestroyOnLoad(GameObject& o);  // marks its root to survive scene changes
  // Active objects only. Find takes a name or a slash path from a root.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  // The first in creation order of those with the tag that `accept` takes.
  GameObject* FindWithTag(std::string_view tag,
                          const std::function<bool(const GameObject&)>& accept) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const;

  // ---- Facilities ----
  PhysicsWorld& physics() { return *physics_; }
  AudioSystem& audio() { return *audio_; }  // the device opens on the first clip load
  Input& input() { return *input_; }
  PrefsStore& prefs() { return *prefs_; }
  Trace& trace() { return *trace_; }
  AppInfo& app() { return *app_; }
  Random& random() { return *random_; }
  // The analytics SDK: the local one, made on first use, unless one was set.
  // Quit closes it after the quit notices; Pause flushes it.
  AnalyticsSdk& analytics();
  void SetAnalytics(std::shared_ptr<AnalyticsSdk> sdk);
  // The file of an asset reference: under `assets`, else under `generatedAssets`
  // where only that one has it. Throws DataError for a path leaving the folder.
  std::filesystem::path AssetPath(std::string_view assetPath) const;

  // Any thread: `fn` runs on the main thread at step 8 of the next frame.
  void Post(std::function<void()> fn);
  // The engine's service of type T, made as T(Engine&) on first use. Main thread.
  template <class T>
  T& Service();

  // Calls `fn` on each component of `o` that may receive notices now, reporting
  // errors per component under the callback name.
  template <class F>
  void SendToComponents(GameObject& o, const char* callback, F&& fn);
  // A repeat (same object, component, callback) is counted and written once
  // more at the end of the run (error_reports.h).
  void ReportError(const GameObject* o, std::string_view component, std::string_view callback,
                   std::string_view message);

  // ---- Time (see time.h for the game-facing view) ----
  double time() const { return clock_.gameTime(); }
  double realTime() const { return clock_.realTime(); }
  // Real seconds of the latest tick, the ticks of a pause included (the wall clock reads it).
  double clockTime() const { return clockTime_; }
  float deltaTime() const { return clock_.deltaTime(); }
  float unscaledDeltaTime() const { return clock_.unscaledDeltaTime(); }
  float fixedDeltaTime() const { return kFixedStep; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s);
  int frameCount() const { return clock_.frame(); }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  static constexpr float kFixedStep = FrameClock::kFixedStep;

  // Every component of a live object, in creation order (renderers and layout scan it).
  const std::vector<Component*>& liveComponents() const { return components_; }
  // Watches: `--watch OBJECT/PATH:Component.field` (watches.h). Throws DataError
  // when the request is malformed or names an unknown component or field.
  void AddWatch(const std::string& request);

 private:
  friend class EngineParts;
  friend class Watches;
  struct Slot;
  struct RoutineRecord;
  struct InvokeRecord;

  GameObject* Resolve(ObjectId id) const;
  friend GameObject* ResolveObject(ObjectId id);
  GameObject& NewObject(std::string name);
  void GoLive(const std::vector<GameObject*>& roots, Transform* parent = nullptr);
  void Discard(GameObject& root);
  RoutineId StartRoutine(Component& owner, Routine r);
  void StopRoutine(RoutineId id);
  void StopRoutines(const Component& owner);
  void ScheduleInvoke(Component& owner, void (Component::*method)(), float seconds);
  // Runs `fn`, turning an exception into an error report for `c`.
  void Guard(Component* c, const char* callback, const std::function<void()>& fn);
  void OnComponentAdded(Component& c);
  void Restart(GameObject& o);
  void OnActiveChanged(GameObject& o);
  void OnReparented(GameObject& o, bool wasRoot);

  void ApplyPendingScene();
  void RunPendingStarts();
  void RunFixedSteps();
  void RunUpdates();
  void RunInvokesAndRoutines();
  void RunLateUpdatesAndQueue();
  void RemoveDestroyed();
  void CheckWatches();
  // As Find, but inactive objects count too: a watch tells them from missing ones.
  GameObject* FindAny(std::string_view nameOrPath) const;
  void ActivateScene(std::string name, const SceneData& data);
  void DestroyNonSurvivors();
  void Awaken(GameObject& root);
  void AwakenComponent(Component& c);
  void MarkDestroyed(GameObject& o);
  void Release(GameObject& o);
  void ResumeRoutine(RoutineRecord& r);
  void UpdateActiveInHierarchy(GameObject& o, bool parentActive);
  std::shared_ptr<const SceneData> ReadScene(std::string_view name) const;
  bool CanReceive(const Component& c) const;
  // Calls `fn` on every component that may receive callbacks now and whose
  // type takes the callback `bit` names, in creation order; components
  // created meanwhile wait for the next pass.
  template <class F>
  void Broadcast(const char* callback, uint8_t bit, F fn);
  // Application notices reach every awoken component, active or not.
  template <class F>
  void NotifyAwake(const char* callback, F fn);
  void UpdateAsyncLoads();
  void ReserveForPlay();
  void FreeGraveyard();

  EngineConfig config_;
  uint32_t serial_;
  Engine* previous_;

  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<GameObject*> roots_;      // in scene order
  std::vector<Component*> components_;  // in creation order
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> startsWaiting_;  // RunPendingStarts' second buffer
  std::vector<GameObject*> destroyQueue_;
  std::vector<GameObject*> releasing_;  // RemoveDestroyed's second buffer
  std::vector<std::pair<double, ObjectId>> delayedDestroys_;
  uint64_t nextCreationOrder_ = 1;

  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  std::vector<std::unique_ptr<RoutineRecord>> spareRoutines_;  // finished, kept for reuse
  RoutineId nextRoutineId_ = 1;
  std::vector<InvokeRecord> invokes_;
  std::vector<InvokeRecord> dueInvokes_;  // RunInvokesAndRoutines' buffer
  uint64_t nextInvokeSeq_ = 1;
  std::unique_ptr<Watches> watches_;

  std::vector<std::pair<const std::type_info*, std::unique_ptr<EngineService>>> services_;
  std::shared_ptr<CallbackQueue> queue_;  // shared with the analytics SDK, which may outlive us

  std::string activeScene_;
  std::string pendingScene_;
  std::vector<std::unique_ptr<AsyncLoad>> asyncLoads_;
  std::map<std::string, Prefab, std::less<>> prefabs_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;  // released objects, freed at step 9

  FrameClock clock_;
  double clockTime_ = 0;
  float timeScale_ = 1;
  int targetFrameRate_ = -1;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool quitDone_ = false;
  bool inFixedStep_ = false;

  std::unique_ptr<Trace> trace_;
  std::unique_ptr<ErrorReports> errors_;
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<AppInfo> app_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<AudioSystem> audio_;
  std::shared_ptr<AnalyticsSdk> analytics_;
};

// Game-facing shorthands on the current engine.
inline GameObject* FindWithTag(std::string_view tag) { return Engine::Current().FindWithTag(tag); }
inline GameObject* Find(std::string_view name) { return Engine::Current().Find(name); }
inline void Destroy(GameObject& o, float delay = 0) { Engine::Current().Destroy(o, delay); }
inline void DestroyImmediate(GameObject& o) { Engine::Current().DestroyImmediate(o); }
inline void DontDestroyOnLoad(GameObject& o) { Engine::Current().DontDestroyOnLoad(o); }
inline GameObject& Instantiate(const Prefab& p, Vec3 pos, Quat rot, Transform* parent = nullptr) {
  return Engine::Current().Instantiate(p, pos, rot, parent);
}

template <class F>
void Engine::SendToComponents(GameObject& o, const char* callback, F&& fn) {
  // Index loop: a callback may add components to this object.
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component* c = o.components()[i].get();
    if (!CanReceive(*c)) continue;
    try {
      fn(*c);
    } catch (const std::exception& e) {
      ReportError(&o, c->TypeName(), callback, e.what());
    }
  }
}

template <class F>
void Engine::Broadcast(const char* callback, uint8_t bit, F fn) {
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (!(c->callbacks_ & bit) || !CanReceive(*c)) continue;
    try {
      fn(*c);
    } catch (const std::exception& e) {
      ReportError(&c->gameObject(), c->TypeName(), callback, e.what());
    }
  }
}

template <class F>
void Engine::NotifyAwake(const char* callback, F fn) {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c->awoken_ || c->gameObject().destroyed_) continue;
    try {
      fn(*c);
    } catch (const std::exception& e) {
      ReportError(&c->gameObject(), c->TypeName(), callback, e.what());
    }
  }
}

template <class T>
T& Engine::Service() {
  for (auto& [type, service] : services_)
    if (*type == typeid(T)) return static_cast<T&>(*service);
  auto made = std::make_unique<T>(*this);
  T& out = *made;
  services_.emplace_back(&typeid(T), std::move(made));
  return out;
}

template <class T>
T* Engine::FindObjectOfType() const {
  for (Component* c : components_)
    if (auto* t = dynamic_cast<T*>(c); t && t->isActiveAndEnabled()) return t;
  return nullptr;
}

}  // namespace fw
