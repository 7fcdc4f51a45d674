// The level map's painting from the stored progress and its tap handling.
#include "level/level_manager.h"

#include <charconv>
#include <optional>
#include <string>

#include "economy/sound_manager.h"
#include "level/level_select.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/prefs.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/text_format.h"

namespace {

// Paints the level map once at start and afterwards only watches for taps. Start reads the stored
// progress and SetLevel unlocks the buttons up to it, clearing the LevelSelect flag that TapAt
// later checks. A tap runs from Update through a ray cast to a button, whose name gives the level
// to store before the game scene loads. A button that lacks an expected component raises a scene
// error.
constexpr fw::Color kUnlockedFace{1, 0.6858637f, 0, 1};

template <class C>
C& RequireComponent(const fw::GameObject& o) {
  C* c = o.GetComponent<C>();
  if (!c) throw fw::SceneError(o.path() + " carries no " + std::string(C::kTypeName));
  return *c;
}

// The whole name as a decimal integer, or nothing.
std::optional<int> ParseLevelIndex(const std::string& name) {
  // "12" gives 12. "12a" stops after two of its three characters and gives nothing, as does an
  // empty name, for which from_chars reports an error.
  int value = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return value;
}

}  // namespace

void LevelManager::Describe(fw::TypeBuilder<LevelManager>& t) {
  t.Field("CurrentLevelText", &LevelManager::CurrentLevelText)
      .Field("Player", &LevelManager::Player)
      .Field("Levels", &LevelManager::Levels)
      .Field("HighestLevel", &LevelManager::HighestLevel)
      .Operation("SetLevel", &LevelManager::SetLevel)
      .Operation("OpenShop", &LevelManager::OpenShop);
}

void LevelManager::Start() {
  HighestLevel = fw::Prefs::GetInt("Level", 0);
  CurrentLevelText->text = std::to_string(HighestLevel);
  // Opening the map resets the choice to level 0; it stays so until a tap on an unlocked button
  // stores another.
  fw::Prefs::SetInt("SelectedLevel", 0);
  SetLevel();
}

void LevelManager::SetLevel() {
  int count = static_cast<int>(Levels.size());
  // Both bounds are needed, as the stored progress can exceed the buttons: with HighestLevel 7 and
  // five buttons, 0 to 4 are unlocked and the marker is not moved.
  for (int i = 0; i <= HighestLevel && i < count; ++i) Unlock(i);
  // Beyond the last button (or below the first) the marker stays where the scene put it.
  if (HighestLevel >= 0 && HighestLevel < count)
    Player->transform().SetPosition(
        Levels[static_cast<size_t>(HighestLevel)]->transform().position());
}

void LevelManager::Unlock(int index) {
  fw::Transform& button = Levels[static_cast<size_t>(index)]->transform();
  // Children are reached by position, so reordering them in the scene would recolour or hide the
  // wrong part.
  RequireComponent<fw::SpriteRenderer>(button.GetChild(0)->gameObject()).color = kUnlockedFace;
  RequireComponent<LevelSelect>(button.gameObject()).locked = false;
  button.GetChild(1)->gameObject().SetActive(false);
  fw::GameObject& label = button.GetChild(2)->gameObject();
  label.SetActive(true);
  RequireComponent<fw::TextMesh>(label).text = std::to_string(index);
}

void LevelManager::Update() {
  if (fw::Input::touchCount() == 0) return;
  fw::Touch touch = fw::Input::GetTouch(0);
  // Acts on the frame the finger lands, so holding or dragging it does not open the level again.
  if (touch.phase != fw::TouchPhase::Began) return;
  TapAt(touch.position);
}

void LevelManager::TapAt(fw::Vec2 screenPosition) {
  fw::Ray ray = fw::Camera::RequireMain().ScreenPointToRay({screenPosition.x, screenPosition.y, 0});
  fw::RaycastHit hit;
  if (!fw::Physics::Raycast(ray, hit)) return;
  fw::GameObject& button = hit.collider->gameObject();
  fw::Log::Info("Something Hit   Level" + button.name());
  // The tag is tested before LevelSelect is required, so that a hit on some other collider is
  // ignored and raises no scene error.
  if (!button.CompareTag("Levelbutton")) return;
  bool locked = RequireComponent<LevelSelect>(button).locked;
  fw::Log::Info(fw::FormatBool(locked));
  if (locked) return;
  std::optional<int> level = ParseLevelIndex(button.name());
  if (!level) return;
  Yarrow::SoundManager::PlayEffect(&Yarrow::SoundManager::button);  // the tile's click
  // Stored before the load, because the game scene builds the level it finds under this key.
  fw::Prefs::SetInt("SelectedLevel", *level);
  gameObject().engine().LoadScene("Game");
}

void LevelManager::OpenShop() { gameObject().engine().LoadScene("Shop"); }
