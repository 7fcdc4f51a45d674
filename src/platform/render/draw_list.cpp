// The drawing components of an engine, in creation order.
#include "platform/render/draw_list.h"

#include <algorithm>
#include <utility>

namespace fw {

// Sorts components by kind into three lists, placing each at its ordered position on insertion so
// that readers need no sort. The constructor and destructor pair the scene-load subscription,
// whose flag TakeSceneLoaded reads and clears.
DrawList::DrawList(Engine& engine) : engine_(engine) {
  engine_.sceneLoaded.Add(this, &DrawList::OnSceneLoaded);
}

DrawList::~DrawList() { engine_.sceneLoaded.Remove(this, &DrawList::OnSceneLoaded); }

std::vector<DrawList::Entry>& DrawList::ListFor(DrawKind kind) {
  switch (kind) {
    case DrawKind::Sky:
    case DrawKind::Volume:
      return settings_;
    case DrawKind::Canvas:
      return canvases_;
    default:
      return world_;
  }
}

void DrawList::Add(DrawKind kind, Component& c) {
  const auto& own = c.gameObject().components();
  auto at = std::find_if(own.begin(), own.end(), [&](const auto& p) { return p.get() == &c; });
  Entry e{kind, &c, c.gameObject().creationOrder(), static_cast<size_t>(at - own.begin())};
  std::vector<Entry>& list = ListFor(kind);
  auto before = [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.slot < b.slot;
  };
  // Enabling late does not move a component back: with slots 0 and 2 of an object listed, slot 1
  // goes between them.
  list.insert(std::upper_bound(list.begin(), list.end(), e, before), e);
}

// The kind is not passed, so all three lists are searched.
void DrawList::Remove(Component& c) {
  for (auto* list : {&world_, &settings_, &canvases_})
    std::erase_if(*list, [&](const Entry& e) { return e.component == &c; });
}

bool DrawList::TakeSceneLoaded() { return std::exchange(sceneLoaded_, false); }

}  // namespace fw
