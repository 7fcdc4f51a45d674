// The level play controller: creation of the chosen level, the introduction,
// the win and lose sequences and the screen buttons' operations.
#include "level/game_manager.h"

#include <fmt/format.h>

#include <string>

#include "ads/base_ads_manager.h"
#include "economy/sound_manager.h"
#include "level/level_figure.h"
#include "level/level_replay.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/prefs.h"
#include "platform/render/camera_shake.h"
#include "platform/render/effect_pool.h"
#include "platform/time.h"
#include "player/player_bf.h"

namespace {

constexpr float kIntroRealSeconds = 2;  // the target zone is shown this long
constexpr float kPressDelay = 2;        // then presses wait this much more game time
constexpr float kWinDelay = 1;
constexpr float kLoseDelay = 1.5f;
// A figure that landed cleanly outside the zone is at rest once its hips moved
// less than this in the last second.
constexpr float kRestDistance = 0.02f;
constexpr double kRestSeconds = 1;
constexpr float kCrashShakeSeconds = 0.6f;
constexpr float kBurstHeight = 1;  // the win's burst, above the target zone (m)

fw::GameObject& RequireTagged(const char* tag) {
  fw::GameObject* o = fw::FindWithTag(tag);
  if (!o) throw fw::SceneError(fmt::format("the level has no active object tagged \"{}\"", tag));
  return *o;
}

}  // namespace

void GameManager::Describe(fw::TypeBuilder<GameManager>& t) {
  t.Field("Level", &GameManager::Level)
      .Field("MainPlayer", &GameManager::MainPlayer)
      .Field("vcam2", &GameManager::vcam2)
      .Field("vMainCam", &GameManager::vMainCam)
      .Field("GameOverUI", &GameManager::GameOverUI)
      .Field("CrashText", &GameManager::CrashText)
      .Field("currentText", &GameManager::currentText)
      .Field("Tutorial", &GameManager::Tutorial)
      .Field("PlayHUD", &GameManager::PlayHUD)
      .Field("RestartOffer", &GameManager::RestartOffer)
      .Field("ActionButton", &GameManager::ActionButton)
      .Field("winBurst", &GameManager::winBurst)
      .Field("WinText", &GameManager::WinText)
      .Field("crashShake", &GameManager::crashShake)
      // Run-time state, declared so that testers can watch it.
      .Field("CurrentLevel", &GameManager::CurrentLevel)
      .Field("SpawnPoint", &GameManager::SpawnPoint)
      .Field("Stars", &GameManager::Stars)
      .Field("canPress", &GameManager::canPress)
      .Field("GameEnd", &GameManager::GameEnd)
      .Field("GameEndWin", &GameManager::GameEndWin)
      .Operation("CheckLevel", &GameManager::CheckLevel)
      .Operation("CollectStars", &GameManager::CollectStars)
      .Operation("Reload", &GameManager::Reload)
      .Operation("Menu", &GameManager::Menu)
      .Operation("changeCanPress", &GameManager::changeCanPress);
}

void GameManager::Awake() {
  fw::Handle<GameManager>& registered = *instance;
  if (!registered)
    registered = this;
  else if (registered.get() != this)
    fw::Destroy(gameObject());  // at the end of the frame: the steps below still run
  CurrentLevel = ClampedLevel(LevelReplay::LevelToBuild(fw::Prefs::GetInt("SelectedLevel", 0)));
  const fw::Prefab& level = Level[static_cast<size_t>(CurrentLevel)];
  if (!level) throw fw::SceneError(fmt::format("GameManager.Level[{}] is empty", CurrentLevel));
  CreateFigure(gameObject().engine().Instantiate(level));
}

// A level that names its figure is played with that figure, created as "Player";
// the play camera follows its hips.
void GameManager::CreateFigure(fw::GameObject& level) {
  auto* data = level.GetComponent<LevelFigure>();
  if (!data) return;
  if (!data->figure) throw fw::SceneError("LevelFigure.figure is empty");
  fw::GameObject& figure = gameObject().engine().Instantiate(data->figure);
  figure.SetName("Player");
  MainPlayer = &figure;
  auto* player = figure.GetComponent<PlayerBF>();
  if (!player) throw fw::SceneError("the level's figure has no PlayerBF");
  vMainCam->Follow = &player->hips_rb->transform();
  vMainCam->LookAt = &player->hips_rb->transform();
}

// After the last level the last one is played again; a stored index below 0
// (a damaged store) plays the first.
int GameManager::ClampedLevel(int selected) const {
  if (Level.empty()) throw fw::SceneError("GameManager.Level lists no level");
  int last = static_cast<int>(Level.size()) - 1;
  if (selected >= 0 && selected <= last) return selected;
  int played = selected < 0 ? 0 : last;
  fw::Log::Warning(fmt::format("SelectedLevel {} is outside the levels 0..{}: playing level {}",
                               selected, last, played));
  return played;
}

void GameManager::Start() {
  fw::Time::SetTimeScale(1);  // a crash right after a win must not slow the next level down
  Stars = 0;
  bool replay = LevelReplay::Playing();  // a replay is watched: it stores nothing
  if (!replay) fw::Prefs::SetInt("Stars", 0);
  fw::Transform& zone = RequireTagged("LanZone").transform();
  vcam2->Follow = &zone;
  vcam2->LookAt = &zone;
  StartCoroutine(SwitchCamera());
  if (winBurst) fw::EffectPool::Current().Reserve(winBurst, 1);
  GameOverUI->SetActive(false);
  CrashText->SetActive(false);
  if (PlayHUD) PlayHUD->SetActive(false);
  if (RestartOffer) RestartOffer->SetActive(false);
  if (WinText) WinText->SetActive(false);
  SpawnPoint = &RequireTagged("SpawnZone");
  GameEnd = false;
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  sound.PlayMusic(sound.Game, true);
  currentText->text = std::to_string(CurrentLevel);
  MainPlayer->transform().SetPosition(SpawnPoint->transform().position());
  if (replay) HideActionButton();
  if (!replay && fw::Prefs::GetInt("IsFirstInGame", 1) == 1) {
    Tutorial->SetActive(true);
    fw::Prefs::SetInt("IsFirstInGame", 0);
  }
}

void GameManager::changeCanPress() {
  canPress = true;
  if (PlayHUD && !GameEndWin) PlayHUD->SetActive(true);
}

void GameManager::PressCounted() {
  if (Tutorial) Tutorial->SetActive(false);
}

// The restart offer: after a clean landing with the feet outside the zone, the
// hips are sampled once a second until two samples lie within kRestDistance.
void GameManager::Update() {
  if (!RestartOffer || RestartOffer->activeSelf() || GameEnd || GameEndWin || !MainPlayer) return;
  auto* player = MainPlayer->GetComponent<PlayerBF>();
  if (!player || !player->nailedIt) return;
  double now = fw::Time::time();
  fw::Vec3 hips = player->hips_rb->position();
  if (!restSampled_ || !FeetOutsideZone()) {
    restSampled_ = true;
    restPosition_ = hips;
    restTime_ = now;
    return;
  }
  if (now - restTime_ + 1e-6 < kRestSeconds) return;
  if ((hips - restPosition_).magnitude() < kRestDistance) {
    RestartOffer->SetActive(true);
    return;
  }
  restPosition_ = hips;
  restTime_ = now;
}

bool GameManager::FeetOutsideZone() const {
  fw::GameObject* zone = fw::FindWithTag("LanZone");
  auto* box = zone ? zone->GetComponent<fw::BoxCollider>() : nullptr;
  if (!box) return true;
  const PlayerBF& player = *MainPlayer->GetComponent<PlayerBF>();
  fw::Vec3 half = box->size() * 0.5f;
  for (const fw::Rigidbody* foot : {player.foot_rb_L.get(), player.foot_rb_R.get()}) {
    fw::Vec3 p = box->transform().InverseTransformPoint(foot->position()) - box->center();
    if (std::abs(p.x) <= half.x && std::abs(p.y) <= half.y && std::abs(p.z) <= half.z) return false;
  }
  return true;
}

fw::Routine GameManager::SwitchCamera() {
  canPress = false;
  co_await fw::WaitForSecondsRealtime{kIntroRealSeconds};
  Invoke(&GameManager::changeCanPress, kPressDelay);
  vcam2->Priority = 0;
  vMainCam->Priority = 1;
}

void GameManager::GameWin() {
  GameEndWin = true;
  if (PlayHUD) PlayHUD->SetActive(false);
  Celebrate();
  StartCoroutine(ShowGameWin());
}

// Fills the second before the win screen: a burst over the zone, the caption and a fanfare.
void GameManager::Celebrate() {
  HideActionButton();
  if (WinText) WinText->SetActive(true);
  if (winBurst) {
    fw::Vec3 zone = RequireTagged("LanZone").transform().position();
    fw::EffectPool::Current().Play(winBurst, zone + fw::Vec3::up() * kBurstHeight,
                                   fw::Quat::identity());
  }
  Yarrow::SoundManager::PlayEffect(&Yarrow::SoundManager::Finish);
}

void GameManager::HideActionButton() {
  if (ActionButton) ActionButton->SetActive(false);
}

fw::Routine GameManager::ShowGameWin() {
  bool replay = LevelReplay::Playing();
  if (!replay) {
    fw::Prefs::SetInt("Stars", Stars);
    fw::Prefs::SetInt("SelectedLevel", CurrentLevel + 1);
  }
  co_await fw::WaitForSeconds{kWinDelay};
  CheckLevel();
  if (!replay) (*BaseAdsManager::INSTANCE)->ShowInterstitialDirectly();
}

void GameManager::CheckLevel() {
  int highest = fw::Prefs::GetInt("Level", 0);
  int selected = fw::Prefs::GetInt("SelectedLevel", 0);
  if (CurrentLevel >= highest && !LevelReplay::Playing()) fw::Prefs::SetInt("Level", selected);
  gameObject().engine().LoadScene("GameWin");
}

void GameManager::GameOver() {
  GameEnd = true;
  fw::CameraShake::ShakeMain(crashShake, kCrashShakeSeconds);
  StartCoroutine(ShowGameOver());
}

fw::Routine GameManager::ShowGameOver() {
  co_await fw::WaitForSeconds{kLoseDelay};
  fw::Time::SetTimeScale(1);
  fw::Log::Info("GameOVer");
  GameOverUI->SetActive(true);
  CrashText->SetActive(true);
  if (PlayHUD) PlayHUD->SetActive(false);
  HideActionButton();
  // After the crash's sting, the lose screen's own quiet music.
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  sound.PlayMusic(sound.GameOVer, true);
}

void GameManager::Reload() {
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  sound.PlaySound(sound.button, true, 1);
  fw::Engine& engine = gameObject().engine();
  engine.LoadScene(engine.activeSceneName());
}

void GameManager::Menu() {
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  sound.PlaySound(sound.button, true, 1);
  gameObject().engine().LoadScene("Menu");
}
