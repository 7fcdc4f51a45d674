// The sound manager: single instance, slot effects with per-slot overlap limits,
// the music state machine and the stored mute and music switches.
#include "economy/sound_manager.h"

#include <utility>

#include "common/single_instance.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace Yarrow {

namespace {

using Slot = std::pair<std::string_view, SoundManager::Sound SoundManager::*>;

// The slots in field order; their names also name the effects in the trace.
constexpr Slot kSlots[] = {
    {"button", &SoundManager::button},   {"coin", &SoundManager::coin},
    {"Die", &SoundManager::Die},         {"Finish", &SoundManager::Finish},
    {"Touch", &SoundManager::Touch},     {"Menu", &SoundManager::Menu},
    {"Game", &SoundManager::Game},       {"GameOVer", &SoundManager::GameOVer},
    {"GameWin", &SoundManager::GameWin}, {"Shop", &SoundManager::Shop},
    {"Wasted", &SoundManager::Wasted},   {"Squat", &SoundManager::Squat},
    {"TakeOff", &SoundManager::TakeOff}, {"Tuck", &SoundManager::Tuck},
    {"Land", &SoundManager::Land},
};

}  // namespace

void SoundManager::Describe(fw::TypeBuilder<SoundManager>& t) {
  t.Field("maxSimultaneousSounds", &SoundManager::maxSimultaneousSounds);
  // The same table that names effects for the trace also declares the slots as scene fields, so a
  // slot missing from kSlots gets neither.
  for (const auto& [name, member] : kSlots) t.Field(name, member);
  t.Operation("PauseMusic", &SoundManager::PauseMusic)
      .Operation("ResumeMusic", &SoundManager::ResumeMusic)
      .Operation("StopMusic", &SoundManager::StopMusic)
      .Operation("ToggleMute", &SoundManager::ToggleMute)
      .Operation("ToggleMusic", &SoundManager::ToggleMusic);
}

void SoundManager::Awake() {
  if (!ClaimSingleInstance(*this, *instance_)) return;
  audioSource = GetComponent<fw::AudioSource>();
  if (audioSource) audioSource->music = true;
}

// Applies the stored mute switch to the source that Awake found, so this cannot run before Awake.
void SoundManager::Start() { audioSource->SetMute(IsMuted()); }

void SoundManager::PlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
  StartCoroutine(PlaySoundRoutine(sound, autoScaleVolume, maxVolumeScale));
}

// The reference is used again after the wait, so the sound passed in must stay alive until the
// counter is released.
fw::Routine SoundManager::PlaySoundRoutine(Sound& sound, bool autoScaleVolume,
                                           float maxVolumeScale) {
  // Leaves before the increment, so a dropped effect has nothing to give back. With a limit of 7,
  // an eighth overlapping copy ends here.
  if (sound.simultaneousPlayCount >= maxSimultaneousSounds) co_return;
  ++sound.simultaneousPlayCount;
  float volume = maxVolumeScale;
  // The count already includes this copy, so the divisor is at least 1: with a scale of 1, the
  // first copy plays at 1, the second at 0.5, the third at about 0.33.
  if (autoScaleVolume) volume /= static_cast<float>(sound.simultaneousPlayCount);
  audioSource->PlayOneShot(sound.clip, volume, SlotName(sound));
  // The counter is released after 70 % of the clip, while its tail still sounds.
  co_await fw::WaitForSeconds{0.7f * (sound.clip ? sound.clip->length() : 0.0f)};
  --sound.simultaneousPlayCount;
}

void SoundManager::PlayEffect(Sound SoundManager::*slot) {
  fw::Handle<SoundManager> manager = *instance_;
  if (!manager) return;
  manager->PlaySound((*manager).*slot, true, 1);
}

// Compares addresses, not clips, so two slots sharing a clip keep their own names; a Sound that is
// no slot of this manager gets an empty name.
std::string_view SoundManager::SlotName(const Sound& sound) const {
  for (const auto& [name, member] : kSlots)
    if (&(this->*member) == &sound) return name;
  return {};
}

void SoundManager::PlayMusic(Sound& music, bool loop) {
  // A request made while the switch is off is not remembered: clip and state stay as they were,
  // and turning music on later does not start it.
  if (IsMusicOff()) return;
  audioSource->clip = music.clip;
  audioSource->loop = loop;
  audioSource->Play();
  musicState_ = PlayingState::Playing;
}

void SoundManager::PauseMusic() {
  if (musicState_ != PlayingState::Playing) return;
  audioSource->Pause();
  musicState_ = PlayingState::Paused;
}

void SoundManager::ResumeMusic() {
  if (musicState_ != PlayingState::Paused) return;
  audioSource->UnPause();
  musicState_ = PlayingState::Playing;
}

void SoundManager::StopMusic() {
  // Also ends a pause: ResumeMusic does nothing from Stopped, so only PlayMusic brings music back.
  audioSource->Stop();
  musicState_ = PlayingState::Stopped;
}

bool SoundManager::IsMuted() const { return fw::Prefs::GetInt(MUTE_PREF_KEY, UN_MUTED) == MUTED; }

bool SoundManager::IsMusicOff() const {
  return fw::Prefs::GetInt(MUSIC_PREF_KEY, MUSIC_ON) == MUSIC_OFF;
}

void SoundManager::ToggleMute() {
  // Read before the store below, because IsMuted answers from the stored value and would give the
  // new one afterwards.
  bool was = IsMuted();
  fw::Prefs::SetInt(MUTE_PREF_KEY, was ? UN_MUTED : MUTED);
  MuteStatusChanged().Invoke(!was);
  audioSource->SetMute(!was);
}

void SoundManager::ToggleMusic() {
  if (IsMusicOff()) {
    fw::Prefs::SetInt(MUSIC_PREF_KEY, MUSIC_ON);
    // Only paused music comes back; from Stopped, the switch changes but nothing sounds until the
    // next PlayMusic.
    if (musicState_ == PlayingState::Paused) ResumeMusic();
    MusicStatusChanged().Invoke(true);
  } else {
    fw::Prefs::SetInt(MUSIC_PREF_KEY, MUSIC_OFF);
    if (musicState_ == PlayingState::Playing) PauseMusic();
    MusicStatusChanged().Invoke(false);
  }
}

// ToggleMute flips the stored switch, not this flag: after SetMute(true) over a stored unmuted,
// the next toggle stores muted and the source stays muted.
void SoundManager::SetMute(bool isMuted) { audioSource->SetMute(isMuted); }

}  // namespace Yarrow
