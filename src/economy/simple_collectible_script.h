// A pickup in a level: it may spin, and when the player figure touches its
// trigger it plays its sound and effect where it was, counts one star for the
// level, pays coins if it is a coin pickup, and disappears. Main thread.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/fields.h"
#include "platform/prefab.h"

class SimpleCollectibleScript : public fw::Component {
  FW_COMPONENT(SimpleCollectibleScript)
 public:
  // Only Type1 pays (10 coins); every type counts a star.
  enum class CollectibleTypes { NoType = 0, Type1 = 1, Type2 = 2, Type3 = 3, Type4 = 4, Type5 = 5 };

  // Scene fields: CollectibleType, rotate, rotationSpeed, collectSound, collectEffect.
  static void Describe(fw::TypeBuilder<SimpleCollectibleScript>& t);

  CollectibleTypes CollectibleType = CollectibleTypes::NoType;
  bool rotate = false;
  float rotationSpeed = 0;  // degrees per second about the world up axis
  fw::AudioClipRef collectSound;
  fw::Prefab collectEffect;

  void Start() override;
  void Update() override;
  // Colliders tagged "Player" collect; any other is ignored.
  void OnTriggerEnter(fw::Collider& other) override;
  // Needs the level play controller; a scene error without one.
  void Collect();
};

template <>
struct fw::EnumMembers<SimpleCollectibleScript::CollectibleTypes> {
  static constexpr int first = 0, last = 5;
};
