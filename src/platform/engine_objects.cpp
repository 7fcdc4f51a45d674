// The engine's object registry: creation, going live, activation, destruction
// and the finds (contracts in engine.h).
#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/errors.h"
#include "platform/scene_builder.h"

namespace fw {

namespace {

// A transform's children as they are now, for walks whose callbacks may
// reparent them; held on the stack for the few that objects have.
class ChildSnapshot {
 public:
  explicit ChildSnapshot(const Transform& t) {
    const std::vector<Transform*>& children = t.children();
    // Up to 16 children are copied into the array. With 17 or more they go to the vector, which is
    // then never empty, so begin and end can tell which store is in use by asking whether it is.
    if (children.size() <= few_.size())
      end_ = std::copy(children.begin(), children.end(), few_.begin());
    else
      many_ = children;
  }
  ChildSnapshot(const ChildSnapshot&) = delete;  // its end points into itself
  ChildSnapshot& operator=(const ChildSnapshot&) = delete;
  Transform* const* begin() const { return many_.empty() ? few_.data() : many_.data(); }
  Transform* const* end() const { return many_.empty() ? end_ : many_.data() + many_.size(); }

 private:
  std::array<Transform*, 16> few_;
  Transform** end_ = few_.data();
  std::vector<Transform*> many_;
};

}  // namespace

// ---- handles

uint32_t CurrentEngineSerial() {
  // Zero stands for no running engine.
  Engine* e = Engine::CurrentOrNull();
  return e ? e->serial() : 0;
}

GameObject* ResolveObject(ObjectId id) {
  Engine* e = Engine::CurrentOrNull();
  // A handle made under another engine carries that engine's serial, so it resolves to null here
  // instead of hitting an unrelated object in the same slot.
  if (!e || id.engine != e->serial()) return nullptr;
  return e->Resolve(id);
}
ObjectId IdOf(const GameObject* o) { return o->id(); }
// A component or a transform is identified by its owning object's id. The pointer is dereferenced,
// so it must not be null.
ObjectId IdOf(const Component* c) { return c->gameObject().id(); }
ObjectId IdOf(const Transform* t) { return t->gameObject().id(); }
void ThrowEmptyHandle(const char* typeName) {
  int status = 0;
  // The demangler returns a malloc'd buffer, hence std::free as the deleter. On a nonzero status
  // the raw type name goes into the message instead.
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(typeName, nullptr, nullptr, &status), std::free);
  throw SceneError(
      fmt::format("reference to a missing {}", status == 0 ? readable.get() : typeName));
}

// ---- objects

GameObject* Engine::Resolve(ObjectId id) const {
  // An id is good only while its slot still has the same generation. If slot 3 is at generation 1
  // when its object is freed, it moves to 2: the old id (3, 1) gives null, and the next object
  // there gets (3, 2).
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
    freeSlots_.reserve(slots_.capacity());  // so that freeing one never allocates
  }
  // Taken only after the slot list has grown, since growing may move the slots. The new object's
  // id uses the generation left by the last free.
  Slot& s = slots_[index];
  s.object =
      std::make_unique<GameObject>(*this, ObjectId{serial_, index, s.generation}, std::move(name));
  return *s.object;
}

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
  GameObject& o = NewObject(std::move(name));
  // The parent is set while the object is not yet live, so GoLive reads it from the transform and
  // the first Awake already sees it.
  if (parent) o.transform().SetParent(parent, false);
  GoLive({&o});
  return o;
}

void Engine::GoLive(const std::vector<GameObject*>& roots, Transform* parent) {
  // Register everything first, so Awakes can find every object of the batch.
  std::function<void(GameObject&)> registerTree = [&](GameObject& o) {
    o.live_ = true;
    // Numbers are given depth first, a parent before its children, and the tag finds order their
    // results by them.
    o.creationOrder_ = nextCreationOrder_++;
    for (auto& c : o.components_) components_.push_back(c.get());
    for (Transform* child : o.transform().children()) registerTree(child->gameObject());
  };
  for (GameObject* root : roots) {
    if (parent) root->transform().SetParent(parent, false);
    // OnReparented ignores objects that are not live, so a new root has to enter the root list
    // here.
    if (!root->transform().parent()) roots_.push_back(root);
    registerTree(*root);
    Transform* p = root->transform().parent();
    // Flags are settled for the whole batch before the first Awake, because Awaken and the finds
    // depend on them.
    UpdateActiveInHierarchy(*root, p ? p->gameObject().activeInHierarchy() : true);
  }
  for (GameObject* root : roots) Awaken(*root);
}

void Engine::Discard(GameObject& root) {
  // Children go first, each detaching itself from its parent, so the walk needs a snapshot. No
  // callbacks run, as a detached object was never awoken.
  for (Transform* child : ChildSnapshot(root.transform())) Discard(child->gameObject());
  root.transform().DetachFromParent();
  uint32_t index = root.id().index;  // read before the object is freed
  Slot& s = slots_[index];
  // Bumping the generation makes handles wired during the build resolve to null.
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
  // Walked by index with the size read again each time, since an Awake may add components. One
  // added to a live, active object wakes at once through OnComponentAdded, and the awoken_ check
  // then skips it here.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    // An earlier Awake may have destroyed the object (the rest never wake) or
    // switched it off (the rest wake when it is next active).
    if (!o.activeInHierarchy_ || o.destroyed_) return;
    Component& c = *o.components_[i];
    if (!c.awoken_) AwakenComponent(c);
  }
  if (!o.activeInHierarchy_ || o.destroyed_) return;
  for (Transform* child : ChildSnapshot(o.transform())) Awaken(child->gameObject());
}

void Engine::AwakenComponent(Component& c) {
  // Set before the callback, so that an Awake which switches its own object off and on does not
  // wake the component a second time.
  c.awoken_ = true;
  Guard(&c, "Awake", [&] { c.Awake(); });
  if (c.gameObject().destroyed_) return;
  // If Awake toggled the object, OnActiveChanged may have run OnEnable already; onEnableCalled_
  // keeps enables and disables paired.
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
  // Components of a detached object are registered later, by GoLive.
  if (!o.live_) return;
  components_.push_back(&c);
  // On an inactive object the component stays asleep until OnActiveChanged finds the object
  // active.
  if (o.activeInHierarchy_ && !o.destroyed_) AwakenComponent(c);
}

void Engine::Restart(GameObject& o) {
  for (auto& owned : o.components_) {
    Component* c = owned.get();
    if (!c->awoken_) continue;  // it starts after its first Awake anyway
    c->started_ = false;
    c->startQueued_ = true;
    // A queued entry may be mid-pass: blanked, not erased, so no index shifts.
    std::replace(pendingStarts_.begin(), pendingStarts_.end(), c, static_cast<Component*>(nullptr));
    std::replace(startsWaiting_.begin(), startsWaiting_.end(), c, static_cast<Component*>(nullptr));
    // Goes to the back of the queue: with A, B, C waiting, restarting A leaves an empty entry, B,
    // C, A.
    pendingStarts_.push_back(c);
  }
  for (Transform* child : o.transform().children()) Restart(child->gameObject());
}

void Engine::OnActiveChanged(GameObject& o) {
  if (!o.live_) return;
  // Walk the subtree, comparing the old flag with the new one.
  std::function<void(GameObject&, bool)> walk = [&](GameObject& g, bool parentActive) {
    bool was = g.activeInHierarchy_;
    bool now = parentActive && g.activeSelf_;
    g.activeInHierarchy_ = now;
    // Callbacks run only where the effective state flips. A child with its own flag on flips when
    // its parent is switched off, while a child that was off by itself sees no change.
    if (was != now && !g.destroyed_) {
      for (size_t i = 0; i < g.components_.size(); ++i) {
        // As in Awaken: an earlier callback ended or switched off the object, and
        // the walk it started has already seen to the subtree.
        if (now && (g.destroyed_ || !g.activeInHierarchy_)) return;
        Component& c = *g.components_[i];
        if (now) {
          // A component whose object was inactive when it went live gets its delayed Awake here,
          // and AwakenComponent runs OnEnable as part of that.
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
    for (Transform* child : ChildSnapshot(g.transform())) walk(child->gameObject(), now);
  };
  Transform* p = o.transform().parent();
  walk(o, p ? p->gameObject().activeInHierarchy_ : true);
}

void Engine::OnReparented(GameObject& o, bool wasRoot) {
  if (!o.live_) return;
  bool isRoot = o.transform().parent() == nullptr;
  // Keeps the root list in step with the move; a destroyed object is not put back. The new parent
  // may also change whether the object is active, so the activation walk follows.
  if (wasRoot && !isRoot) std::erase(roots_, &o);
  if (!wasRoot && isRoot && !o.destroyed_) roots_.push_back(&o);
  OnActiveChanged(o);
}

GameObject& Engine::Instantiate(const Prefab& prefab, Vec3 position, Quat rotation,
                                Transform* parent) {
  if (!prefab) throw SceneError("Instantiate of an empty template");
  GameObject& root = BuildTemplate(*this, *prefab.data());
  if (parent) root.transform().SetParent(parent, false);
  // Placed after parenting and before GoLive, so Awake and OnEnable already see the final position
  // and rotation.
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
  // Each path is read once and later calls return the cached template. If the read throws, nothing
  // is cached and the next call tries again.
  auto it = prefabs_.find(assetPath);
  if (it != prefabs_.end()) return it->second;
  Prefab p(ReadTemplateData(config_.assets, assetPath));
  prefabs_.emplace(std::string(assetPath), p);
  return p;
}

// Flags the whole subtree at once, so the finds skip it and no further Awake runs on it, though
// its memory and slots stay until Release.
void Engine::MarkDestroyed(GameObject& o) {
  o.destroyed_ = true;
  for (auto& c : o.components_) StopRoutines(*c);
  for (Transform* child : o.transform().children()) MarkDestroyed(child->gameObject());
}

void Engine::Destroy(GameObject& o, float delaySeconds) {
  if (o.destroyed_) return;
  if (delaySeconds > 0) {
    // Stored by id, not pointer, because the object may be gone by then. At game time 10 a delay
    // of 2.5 is due at 12.5. The object stays fully alive until that time.
    delayedDestroys_.emplace_back(clock_.gameTime() + delaySeconds, o.id());
    return;
  }
  MarkDestroyed(o);
  destroyQueue_.push_back(&o);
}

void Engine::DestroyImmediate(GameObject& o) {
  // A released object's id no longer resolves, so a second call does nothing. One that is merely
  // marked by Destroy still resolves and is released now.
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
      // Components that never woke get neither OnDisable nor OnDestroy.
      if (c->awoken_ && g.live_) {
        if (c->onEnableCalled_) {
          c->onEnableCalled_ = false;
          Guard(c.get(), "OnDisable", [&] { c->OnDisable(); });
        }
        Guard(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
      }
    }
    for (Transform* child : ChildSnapshot(g.transform())) notify(child->gameObject());
  };
  notify(o);
  std::function<void(GameObject&)> unlink = [&](GameObject& g) {
    for (Transform* child : ChildSnapshot(g.transform())) unlink(child->gameObject());
    g.transform().DetachFromParent();
    if (!g.transform().parent()) std::erase(roots_, &g);
    Slot& s = slots_[g.id().index];
    ++s.generation;
    // The object is moved out of its slot but not freed here, so g stays valid for the next line
    // and for callers still holding a reference.
    graveyard_.push_back(std::move(s.object));
    freeSlots_.push_back(g.id().index);
  };
  unlink(o);
}

void Engine::DontDestroyOnLoad(GameObject& o) {
  // The flag goes on the topmost ancestor, since rootObjects checks roots only; the whole tree is
  // kept along with it.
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
      // For "A/B/C" the root is "A" and "B/C" is looked up below it. If that fails, the search
      // goes on to the next root of the same name.
      Transform* t = r->transform().Find(nameOrPath.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy_ && !t->gameObject().destroyed_)
        return &t->gameObject();
    }
    return nullptr;
  }
  // A plain name matches at any depth. Slots are reused, so among equal names the lowest slot
  // wins, not necessarily the oldest object.
  for (const Slot& s : slots_) {
    GameObject* o = s.object.get();
    if (o && o->live_ && o->activeInHierarchy_ && !o->destroyed_ && o->name() == nameOrPath)
      return o;
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  return FindWithTag(tag, [](const GameObject&) { return true; });
}

GameObject* Engine::FindWithTag(std::string_view tag,
                                const std::function<bool(const GameObject&)>& accept) const {
  // Creation order keeps the choice deterministic when several share a tag.
  GameObject* best = nullptr;
  for (const Slot& s : slots_) {
    GameObject* o = s.object.get();
    // The accept test comes last, so it is asked only about objects older than the best so far and
    // may not see every match.
    if (o && o->live_ && o->activeInHierarchy_ && !o->destroyed_ && o->tag() == tag &&
        (!best || o->creationOrder_ < best->creationOrder_) && accept(*o))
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
  // Slot order is not creation order: a new object may sit in a low slot that an older one freed.
  std::sort(out.begin(), out.end(),
            [](GameObject* a, GameObject* b) { return a->creationOrder_ < b->creationOrder_; });
  return out;
}

}  // namespace fw
