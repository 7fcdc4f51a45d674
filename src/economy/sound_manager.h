// The single player of all music and sound effects: named slots set in the scene,
// played as overlapping effects or as the music, with the stored mute and music
// switches. Survives scene changes; a copy in a later scene removes itself.
// Main thread only.
#pragma once

#include <string_view>

#include "platform/audio/audio_source.h"
#include "platform/event.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/routine.h"
#include "platform/shared.h"

namespace Yarrow {

class SoundManager : public fw::Component {
  FW_COMPONENT(SoundManager)
 public:
  // One slot. The effect routines count the copies they play on it.
  struct Sound {
    fw::AudioClipRef clip;
    int simultaneousPlayCount = 0;  // changed only by the effect routine

    static void Describe(fw::StructBuilder<Sound>& s) { s.Field("clip", &Sound::clip); }
  };

  enum class PlayingState { Playing = 0, Paused = 1, Stopped = 2 };

  static constexpr const char* MUTE_PREF_KEY = "MutePreference";
  static constexpr int MUTED = 1;
  static constexpr int UN_MUTED = 0;
  static constexpr const char* MUSIC_PREF_KEY = "MusicPreference";
  static constexpr int MUSIC_OFF = 0;
  static constexpr int MUSIC_ON = 1;

  static void Describe(fw::TypeBuilder<SoundManager>& t);

  // The live manager; dereferencing it before one exists is a scene error.
  static fw::Handle<SoundManager> Instance() { return *instance_; }
  // Raised by ToggleMute (muted?) and ToggleMusic (music on?).
  static fw::Event<bool>& MuteStatusChanged() { return *muteStatusChanged_; }
  static fw::Event<bool>& MusicStatusChanged() { return *musicStatusChanged_; }

  int maxSimultaneousSounds = 7;
  Sound button;
  Sound coin;
  Sound Die;
  Sound Finish;
  Sound Touch;
  Sound Menu;
  Sound Game;
  Sound GameOVer;
  Sound GameWin;
  Sound Shop;
  Sound Wasted;
  // The figure's own effects (squat, take-off, tuck, clean landing), after the original slots.
  Sound Squat;
  Sound TakeOff;
  Sound Tuck;
  Sound Land;

  void Awake() override;
  void Start() override;

  // One effect routine: dropped when the slot already sounds
  // maxSimultaneousSounds times; overlapping copies play quieter.
  void PlaySound(Sound& sound, bool autoScaleVolume = true, float maxVolumeScale = 1);
  // Restarts `music` from the beginning, unless the music switch is off.
  void PlayMusic(Sound& music, bool loop = true);
  // PlaySound(slot, true, 1) on the live manager; nothing when none exists, so a
  // figure without a sound manager (test rigs) moves the same.
  static void PlayEffect(Sound SoundManager::*slot);
  void PauseMusic();   // only while Playing
  void ResumeMusic();  // only while Paused
  void StopMusic();    // always
  bool IsMuted() const;
  bool IsMusicOff() const;
  void ToggleMute();
  void ToggleMusic();
  void SetMute(bool isMuted);  // the source's mute flag; stores nothing

  PlayingState musicState() const { return musicState_; }

 private:
  fw::Routine PlaySoundRoutine(Sound& sound, bool autoScaleVolume, float maxVolumeScale);
  std::string_view SlotName(const Sound& sound) const;

  static inline fw::Shared<fw::Handle<SoundManager>> instance_{};
  static inline fw::Shared<fw::Event<bool>> muteStatusChanged_{};
  static inline fw::Shared<fw::Event<bool>> musicStatusChanged_{};

  fw::Handle<fw::AudioSource> audioSource;
  PlayingState musicState_ = PlayingState::Stopped;
};

}  // namespace Yarrow
