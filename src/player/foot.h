// A foot's contacts: ground tagged "Environment" waits for the landing judge,
// a "Killer" surface crashes the figure. Main thread, physics notices.
#pragma once

#include "platform/fields.h"
#include "platform/prefab.h"

class Foot : public fw::Component {
  FW_COMPONENT(Foot)
 public:
  static void Describe(fw::TypeBuilder<Foot>& t);

  fw::Prefab thud;  // effect shown where the foot touched

  void Start() override;
  void OnCollisionEnter(const fw::Collision& collision) override;

 private:
  void Thud(const fw::Collision& collision);
};
