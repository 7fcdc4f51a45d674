// Registers the level play components.
#include "level/coin_update.h"
#include "level/color_changer.h"
#include "level/event_on_click_behavior.h"
#include "level/game_manager.h"
#include "level/game_win_scene.h"
#include "level/keyboard_shortcuts.h"
#include "level/level_figure.h"
#include "level/level_manager.h"
#include "level/level_replay.h"
#include "level/level_select.h"
#include "level/menu_manager.h"
#include "level/pref_handle.h"
#include "level/quit_confirmation.h"
#include "level/splash.h"
#include "level/ui_sound.h"
#include "level/wasted_effect.h"

// Gives the registry each component type whose header is included above, with one Add call per
// type. A new level component needs both its include and its own line here, as the call names the
// class itself. WastedEffect is written with its namespace because it is declared inside Yarrow.
void RegisterLevelComponents(fw::ComponentRegistry& r) {
  r.Add<GameManager>();
  r.Add<Yarrow::WastedEffect>();
  r.Add<Splash>();
  r.Add<MenuManager>();
  r.Add<GameWinScene>();
  r.Add<ColorChanger>();
  r.Add<CoinUpdate>();
  r.Add<EventOnClickBehavior>();
  r.Add<LevelManager>();
  r.Add<LevelFigure>();
  r.Add<LevelSelect>();
  r.Add<PrefHandle>();
  r.Add<KeyboardShortcuts>();
  r.Add<QuitConfirmation>();
  r.Add<LevelReplay>();
  r.Add<UiSound>();
}
