// Registers the level play components.
#include "level/game_manager.h"
#include "level/wasted_effect.h"

void RegisterLevelComponents(fw::ComponentRegistry& r) {
  r.Add<GameManager>();
  r.Add<Yarrow::WastedEffect>();
}
