// The shop's row of figures: building it, the drag, the glide onto the centre,
// the turning of the centred figure and the button panel.
#include "economy/character_scroller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "economy/character.h"
#include "economy/character_manager.h"
#include "economy/coin_manager.h"
#include "economy/sound_manager.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time.h"

namespace {

// Builds one figure per character template and runs the shop from there. Each frame Update feeds
// the pointer to Drag, which shifts the whole row, then to Release, which picks the nearest figure
// as currentCharacter and starts the glide, and last refreshes the panel. The glide and the
// turning are coroutines that go on across frames. They share currentCharacter,
// lastCurrentCharacter and isCurrentCharacterRotating with the frame code, so the order in which
// these change matters: turning is stopped while currentCharacter still names the turning figure,
// and lastCurrentCharacter is set just before currentCharacter is replaced.
constexpr int kPointer = 0;
constexpr float kDragSpeedDivisor = 10;  // pixels per second into row speed

void Show(fw::GameObject& o, bool shown) { o.SetActive(shown); }

int32_t Balance() { return Yarrow::CoinManager::Instance()->Coins(); }

}  // namespace

void CharacterScroller::Describe(fw::TypeBuilder<CharacterScroller>& t) {
  t.Field("minScale", &CharacterScroller::minScale)
      .Field("maxScale", &CharacterScroller::maxScale)
      .Field("characterSpace", &CharacterScroller::characterSpace)
      .Field("moveForwardAmount", &CharacterScroller::moveForwardAmount)
      .Field("swipeThresholdX", &CharacterScroller::swipeThresholdX)
      .Field("swipeThresholdY", &CharacterScroller::swipeThresholdY)
      .Field("rotateSpeed", &CharacterScroller::rotateSpeed)
      .Field("snapTime", &CharacterScroller::snapTime)
      .Field("resetRotateSpeed", &CharacterScroller::resetRotateSpeed)
      .Field("scrollSpeedFactor", &CharacterScroller::scrollSpeedFactor)
      .Field("centerPoint", &CharacterScroller::centerPoint)
      .Field("originalScale", &CharacterScroller::originalScale)
      .Field("originalRotation", &CharacterScroller::originalRotation)
      .Field("totalCoins", &CharacterScroller::totalCoins)
      .Field("priceText", &CharacterScroller::priceText)
      .Field("priceImg", &CharacterScroller::priceImg)
      .Field("selectButon", &CharacterScroller::selectButon)
      .Field("unlockButton", &CharacterScroller::unlockButton)
      .Field("lockButton", &CharacterScroller::lockButton)
      .Field("lockBadge", &CharacterScroller::lockBadge)
      .Field("nameText", &CharacterScroller::nameText)
      // Run-time state, declared so that testers can watch it.
      .Field("currentCharacter", &CharacterScroller::currentCharacter)
      .Field("lastCurrentCharacter", &CharacterScroller::lastCurrentCharacter)
      .Field("isCurrentCharacterRotating", &CharacterScroller::isCurrentCharacterRotating)
      .Field("hasMoved", &CharacterScroller::hasMoved)
      .Operation("UnlockButton", &CharacterScroller::UnlockButton)
      .Operation("SelectButton", &CharacterScroller::SelectButton)
      .Operation("Exit", &CharacterScroller::Exit);
}

// The row must exist before turning starts, because StartRotateCurrentCharacter dereferences
// currentCharacter. An empty list throws before either step, which leaves currentCharacter null,
// the case ShowPanel tests for.
void CharacterScroller::Start() {
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  sound.PlayMusic(sound.Shop, true);
  int count = static_cast<int>(CharacterManager::Instance()->characters.size());
  if (count == 0) throw fw::SceneError("the shop needs at least one character template");
  BuildRow(count);
  lastCurrentCharacter = nullptr;
  StartRotateCurrentCharacter();
}

// Places figure i at (i - idx) spacings from the centre, so the chosen one lands exactly on it.
// With a spacing of 3 and idx 2, figure 0 stands 6 units to the left and figure 3 stands 3 to the
// right.
void CharacterScroller::BuildRow(int count) {
  const CharacterManager& manager = *CharacterManager::Instance();
  // A stored index outside the list is only clamped for display; selecting overwrites it.
  int idx = std::clamp(manager.CurrentCharacterIndex(), 0, count - 1);
  fw::Engine& engine = gameObject().engine();
  for (int i = 0; i < count; ++i) {
    fw::GameObject& figure = engine.Instantiate(manager.characters[static_cast<size_t>(i)],
                                                centerPoint, fw::Quat::Euler(originalRotation));
    Character* c = figure.GetComponent<Character>();
    if (!c) throw fw::SceneError("character template \"" + figure.name() + "\" has no Character");
    // SelectButton later stores this number as the chosen index, so it has to equal the position
    // in the manager's list.
    c->characterSequenceNumber = i;
    if (lockBadge && !c->IsUnlocked())
      engine.Instantiate(lockBadge, &figure.transform()).SetName(kLockBadge);
    listCharacter.emplace_back(&figure);
    fw::Transform& tf = figure.transform();
    tf.SetLocalScale(originalScale);
    tf.SetPosition({centerPoint.x + characterSpace * static_cast<float>(i - idx), centerPoint.y,
                    centerPoint.z});
    // Parented after positioning and with the world position kept, so the shop object's own
    // transform does not shift the spacing.
    tf.SetParent(&transform(), /*worldPositionStays=*/true);
  }
  currentCharacter = listCharacter[static_cast<size_t>(idx)];
  fw::Transform& centred = currentCharacter->transform();
  // Same pose that MoveAndScale gives at distance 0: full maxScale and the whole
  // moveForwardAmount. The first drag therefore starts without a jump in size or depth.
  centred.SetLocalScale(originalScale * maxScale);
  centred.Translate({0, 0, moveForwardAmount});
}

void CharacterScroller::Update() {
  if (!listCharacter.empty()) {
    Drag();
    Release();
  }
  ShowPanel();
}

// Turns pointer travel into a row shift. startPos and startTime mark the last step that moved the
// row, not the press, so each step measures only the travel since then. The press frame just sets
// the marks and clears hasMoved.
void CharacterScroller::Drag() {
  fw::Vec3 pointer = fw::Input::mousePosition();
  if (fw::Input::GetMouseButtonDown(kPointer)) {
    startPos = pointer;
    startTime = fw::Time::time();
    hasMoved = false;
    return;
  }
  if (!fw::Input::GetMouseButton(kPointer)) return;
  endPos = pointer;
  endTime = fw::Time::time();
  float dx = std::abs(startPos.x - endPos.x);
  // Steps below the thresholds keep startPos, so the travel accumulates.
  if (dx < swipeThresholdX) return;
  if (std::abs(startPos.y - endPos.y) > swipeThresholdY) return;
  // No game time has passed (time scale 0): the step has no speed, so nothing moves.
  float elapsed = endTime - startTime;
  if (elapsed <= 0) return;
  hasMoved = true;
  // Only the first step of a drag gets here with the figure turning; it also starts the turn back
  // to originalRotation. currentCharacter stays the same until the release, so the right figure is
  // reset.
  if (isCurrentCharacterRotating) StopRotateCurrentCharacter(true);
  fw::Vec3 direction = startPos.x - endPos.x >= 0 ? fw::Vec3{-1, 0, 0} : fw::Vec3{1, 0, 0};
  // Pixels per second, scaled down, then multiplied by the frame time for a shift in world units.
  // With the default factor, 20 pixels in a 0.02 s frame give 1000 / 10 * 0.25 * 0.02 = 0.5 units.
  float speed = dx / elapsed / kDragSpeedDivisor;
  fw::Vec3 moveVector = direction * (speed * scrollSpeedFactor * fw::Time::deltaTime());
  for (auto& figure : listCharacter) MoveAndScale(figure->transform(), moveVector);
  startPos = endPos;
  startTime = endTime;
}

// A press that never scrolled leaves hasMoved false, so a plain tap neither changes the centred
// figure nor starts a glide.
void CharacterScroller::Release() {
  if (!fw::Input::GetMouseButtonUp(kPointer) || !hasMoved) return;
  // Remembering the old figure first lets ShowPanel and SnapAndRotate tell whether the release
  // chose another one.
  lastCurrentCharacter = currentCharacter;
  currentCharacter = FindCharacterNearestToCenter();
  // Signed distance the row must travel: a nearest figure 0.8 right of the centre gives -0.8,
  // which moves everything left.
  StartCoroutine(SnapAndRotate(centerPoint.x - currentCharacter->transform().position().x));
}

// Runs every frame, so balance, name and price follow currentCharacter from the moment of release,
// before the glide has ended.
void CharacterScroller::ShowPanel() {
  totalCoins->text = " " + std::to_string(Balance());
  if (!currentCharacter) return;  // no row was built
  const Character& c = CurrentCharacterOf();
  if (nameText) nameText->text = c.characterName;
  // Once owned, a price means nothing any more: it shows only on what is still for sale.
  bool forSale = !c.IsUnlocked();
  Show(priceText->gameObject(), forSale);
  Show(priceImg->gameObject(), forSale);
  if (forSale) priceText->text = std::to_string(c.price);
  // The buttons are refreshed only while the two handles differ. Start leaves lastCurrentCharacter
  // null so that the first figure gets its buttons; a release on the same figure makes them equal
  // and keeps the buttons as they are.
  if (currentCharacter != lastCurrentCharacter) ShowButtons(c);
}

// Shows exactly one of the three buttons. A balance equal to the price counts as affordable,
// matching the test in Character::Unlock.
void CharacterScroller::ShowButtons(const Character& c) {
  bool owned = c.IsUnlocked();
  bool affordable = Balance() >= c.price;
  Show(selectButon->gameObject(), owned);
  Show(unlockButton->gameObject(), !owned && affordable);
  Show(lockButton->gameObject(), !owned && !affordable);
}

Character& CharacterScroller::CurrentCharacterOf() const {
  Character* c = currentCharacter->GetComponent<Character>();
  if (!c) throw fw::SceneError("the centred figure has no Character");
  return *c;
}

void CharacterScroller::UnlockButton() {
  Character& c = CurrentCharacterOf();
  // Unlock tests the balance again and changes nothing on failure, so the panel, the badge and the
  // sound are left alone too.
  if (!c.Unlock()) return;
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  sound.PlaySound(sound.coin, true, 1);
  auto* renderer = currentCharacter->GetComponent<fw::MeshRenderer>();
  if (!renderer) throw fw::SceneError("the bought figure has no MeshRenderer");
  renderer->SetColor("_Color", fw::Color::white());  // this instance only
  if (fw::Transform* badge = currentCharacter->transform().Find(kLockBadge))
    gameObject().engine().Destroy(badge->gameObject());
  // Switched here directly because ShowPanel skips the buttons when the last release kept the same
  // figure.
  Show(unlockButton->gameObject(), false);
  Show(selectButon->gameObject(), true);
}

void CharacterScroller::SelectButton() {
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  sound.PlaySound(sound.button, true, 1);
  // The choice is written to disk before Exit asks for the menu scene. Ownership is not tested
  // here; it is settled by which button the panel shows.
  CharacterManager::Instance()->SetCurrentCharacterIndex(
      CurrentCharacterOf().characterSequenceNumber);
  Exit();
}

void CharacterScroller::Exit() { gameObject().engine().LoadScene("Menu"); }

void CharacterScroller::MoveAndScale(fw::Transform& tf, fw::Vec3 moveVector) {
  fw::Vec3 p = tf.position() + moveVector;
  float d = std::abs(p.x - centerPoint.x);
  float half = characterSpace * 0.5f;
  float f = d < half ? fw::mathf::Clamp01(1 - d / half) : 0;
  tf.SetLocalScale(originalScale * (minScale + f * (maxScale - minScale)));
  tf.SetPosition({p.x, p.y, centerPoint.z + f * moveForwardAmount});
}

fw::GameObject* CharacterScroller::FindCharacterNearestToCenter() const {
  fw::GameObject* nearest = nullptr;
  float best = 0;
  for (const auto& figure : listCharacter) {
    float d = std::abs(figure->transform().position().x - centerPoint.x);
    if (!nearest || d < best) {  // strictly nearer: the earlier figure keeps a tie
      nearest = figure.get();
      best = d;
    }
  }
  return nearest;
}

// Moves the row a share of the distance each frame. For -0.6 over 0.3 s with 0.1 s frames, each
// step is -0.2 and three steps finish it. A distance of 0 skips the loop and goes straight to the
// turning.
fw::Routine CharacterScroller::SnapAndRotate(float snapDistance) {
  float total = std::abs(snapDistance);
  float sign = snapDistance < 0 ? -1.0f : 1.0f;
  float moved = 0;
  while (std::abs(moved) < total) {
    float left = total - std::abs(moved);
    // A snapTime of 0 glides at once rather than at an infinite speed.
    float wanted = snapTime > 0 ? sign * total / snapTime * fw::Time::deltaTime() : sign * left;
    // Limits the step to what is left, in either direction, so a long frame lands on the centre
    // instead of passing it.
    float step = std::clamp(wanted, -left, left);
    for (auto& figure : listCharacter) MoveAndScale(figure->transform(), {step, 0, 0});
    moved += step;
    co_await fw::NextFrame{};
  }
  // A drag has usually stopped the turning already; the first test covers a changed figure whose
  // predecessor might still be turning.
  if (currentCharacter != lastCurrentCharacter || !isCurrentCharacterRotating)
    StartRotateCurrentCharacter();  // stops the running turn first
}

void CharacterScroller::StartRotateCurrentCharacter() {
  StopRotateCurrentCharacter(false);
  // The routine gets this figure's own transform and keeps turning it even after currentCharacter
  // changes, so it must be stopped before another figure takes over.
  rotateRoutine = StartCoroutine(CRRotateCharacter(&currentCharacter->transform()));
  isCurrentCharacterRotating = true;
}

void CharacterScroller::StopRotateCurrentCharacter(bool resetRotation) {
  if (rotateRoutine) StopCoroutine(rotateRoutine);
  rotateRoutine = 0;
  isCurrentCharacterRotating = false;
  // The reset routine is kept nowhere: it runs to its end even if turning starts again.
  if (resetRotation) StartCoroutine(CRResetCharacterRotation(&currentCharacter->transform()));
}

// Has no end of its own and runs until StopCoroutine is called with rotateRoutine. The added turn
// is multiplied on the right, so it goes about the figure's own up axis, tilted or not.
fw::Routine CharacterScroller::CRRotateCharacter(fw::Handle<fw::Transform> charTf) {
  while (true) {
    fw::Transform& tf = *charTf;
    tf.SetRotation(tf.rotation() *
                   fw::Quat::AngleAxis(rotateSpeed * fw::Time::deltaTime(), fw::Vec3::up()));
    co_await fw::NextFrame{};
  }
}

fw::Routine CharacterScroller::CRResetCharacterRotation(fw::Handle<fw::Transform> charTf) {
  fw::Vec3 start = charTf->eulerAngles();
  fw::Vec3 end = originalRotation;
  // Only the y angle sets the time: 90 degrees off at 180 per second takes 0.5 s, and x and z are
  // blended over that same span.
  float duration = std::abs(end.y - start.y) / resetRotateSpeed;
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += fw::Time::deltaTime();
    // Clamped so that the last frame lands exactly on originalRotation even when elapsed runs past
    // duration.
    float k = fw::mathf::Clamp01(elapsed / duration);
    charTf->SetEulerAngles(start + (end - start) * k);
    co_await fw::NextFrame{};
  }
}
