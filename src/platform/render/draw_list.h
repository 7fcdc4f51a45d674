// What an engine's frame draws, kept up to date by the drawing components
// themselves: each joins its engine's list when enabled and leaves it when
// disabled, so a frame walks only these instead of every live component. Lists
// are in creation order (objects, then components within an object), the order
// in which ties are drawn. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/engine.h"

namespace fw {

enum class DrawKind {
  Mesh,       // MeshRenderer
  Sprite,     // SpriteRenderer
  TextMesh,   // TextMesh
  Particles,  // ParticleEmitter
  Sky,
  Volume,  // PostProcessVolume
  Canvas,
};

class DrawList : public EngineService {
 public:
  struct Entry {
    DrawKind kind;
    Component* component;
    uint64_t order;  // the object's creation order
    size_t slot;     // the component's place on its object
  };

  explicit DrawList(Engine& engine);
  ~DrawList() override;
  void Tick() override {}

  static DrawList& Of(const Component& c) { return c.gameObject().engine().Service<DrawList>(); }
  void Add(DrawKind kind, Component& c);
  void Remove(Component& c);

  // The world's things (meshes, sprites, 3D labels, particles), in one list so
  // that ties in distance keep creation order across kinds.
  const std::vector<Entry>& world() const { return world_; }
  // Skies and post-processing volumes: the renderer takes the first that is active.
  const std::vector<Entry>& settings() const { return settings_; }
  const std::vector<Entry>& canvases() const { return canvases_; }

  // True once after each scene load (and before the first): the renderer's cue
  // to prepare what the new scene may draw.
  bool TakeSceneLoaded();

 private:
  std::vector<Entry>& ListFor(DrawKind kind);
  void OnSceneLoaded(const std::string&) { sceneLoaded_ = true; }

  Engine& engine_;
  std::vector<Entry> world_, settings_, canvases_;
  bool sceneLoaded_ = true;
};

// The base of a drawing component of `kind`: joins the list on enable.
template <DrawKind kind>
class Drawn : public Component {
 public:
  void OnEnable() override { DrawList::Of(*this).Add(kind, *this); }
  void OnDisable() override { DrawList::Of(*this).Remove(*this); }
};

}  // namespace fw
