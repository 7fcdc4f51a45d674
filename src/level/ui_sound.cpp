// The button click through the sound manager.
#include "level/ui_sound.h"

#include "economy/sound_manager.h"

void UiSound::Describe(fw::TypeBuilder<UiSound>& t) { t.Operation("Click", &UiSound::Click); }

void UiSound::Click() { Yarrow::SoundManager::PlayEffect(&Yarrow::SoundManager::button); }
