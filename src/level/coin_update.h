// A label that shows the coin balance, rewritten every frame.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/ui/text.h"

class CoinUpdate : public fw::Component {
  FW_COMPONENT(CoinUpdate)
 public:
  static void Describe(fw::TypeBuilder<CoinUpdate>& t) {
    t.Field("TotalCoins", &CoinUpdate::TotalCoins);
  }

  fw::Handle<fw::Text> TotalCoins;

  void Start() override { Show(); }
  void Update() override { Show(); }

 private:
  void Show();
};
