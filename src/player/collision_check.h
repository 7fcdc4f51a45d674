// A body part's contacts (every part but the feet): ground tagged "Environment"
// crashes the figure unless the part is a shin, "killer" always does, and past
// 71 contacts counted by all parts together any contact of a part that is not a
// marked shin does. Main thread, physics notices.
#pragma once

#include "platform/fields.h"
#include "platform/shared.h"

class PlayerBF;

class CollisionCheck : public fw::Component {
  FW_COMPONENT(CollisionCheck)
 public:
  static void Describe(fw::TypeBuilder<CollisionCheck>& t);

  // Contacts counted by all parts since the last part started.
  static inline fw::Shared<int> count{0};

  bool shinCrash = false;  // this shin has touched the ground

  void Start() override;
  void OnCollisionEnter(const fw::Collision& collision) override;
  void CrashShin();

 private:
  fw::Handle<PlayerBF> pp;
};
