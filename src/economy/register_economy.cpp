// Registers the coins, characters, shop, sound and collectible components.
#include "economy/character.h"
#include "economy/character_manager.h"
#include "economy/character_scroller.h"
#include "economy/coin_manager.h"
#include "economy/effects_tester.h"
#include "economy/scroll_behavior.h"
#include "economy/simple_collectible_script.h"
#include "economy/sound_manager.h"
#include "economy/star_fx_controller.h"
#include "economy/vfx_controller.h"

// Adds each wallet, character, shop, sound, collectible and effects component type to the given
// registry, one call per type. A new component of this group needs its include and its own Add
// here.
void RegisterEconomyComponents(fw::ComponentRegistry& r) {
  r.Add<Yarrow::SoundManager>();
  r.Add<Yarrow::CoinManager>();
  r.Add<Character>();
  r.Add<CharacterManager>();
  r.Add<CharacterScroller>();
  r.Add<ScrollBehavior>();
  r.Add<SimpleCollectibleScript>();
  r.Add<starFxController>();
  r.Add<vfxController>();
  r.Add<EffectsTester>();
}
