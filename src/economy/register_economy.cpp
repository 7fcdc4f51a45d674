// Registers the coins, characters and sound components.
#include "economy/sound_manager.h"

void RegisterEconomyComponents(fw::ComponentRegistry& r) { r.Add<Yarrow::SoundManager>(); }
