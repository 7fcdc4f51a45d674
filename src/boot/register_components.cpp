// Registers the game's component types: each folder's own list, and boot's here.
#include "boot/register_components.h"

#include "boot/fps.h"
#include "boot/game_init.h"
#include "boot/loading_progress.h"

// Fills one registry by calling each folder's own function and then adding boot's three types. The
// folder functions are declared here by hand, so a mismatch with a definition's parameters shows
// up only at link time.
void RegisterCommonComponents(fw::ComponentRegistry& r);
void RegisterPlayerComponents(fw::ComponentRegistry& r);
void RegisterLevelComponents(fw::ComponentRegistry& r);
void RegisterEconomyComponents(fw::ComponentRegistry& r);
void RegisterAdsComponents(fw::ComponentRegistry& r);
void RegisterAnalyticsComponents(fw::ComponentRegistry& r);

// A new folder needs a call here as well as a declaration above.
void RegisterGameComponents(fw::ComponentRegistry& r) {
  RegisterCommonComponents(r);
  RegisterPlayerComponents(r);
  RegisterLevelComponents(r);
  RegisterEconomyComponents(r);
  RegisterAdsComponents(r);
  RegisterAnalyticsComponents(r);
  r.Add<FPS>();
  r.Add<GameInit>();
  r.Add<LoadingProgress>();
}
