// A playable character (skin) on its template: name, price and free flag, and
// the purchase. The upper-cased name is the stored key of its unlock flag.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fields.h"

class Character : public fw::Component {
  FW_COMPONENT(Character)
 public:
  // Scene fields: characterSequenceNumber, characterName, price, isFree.
  static void Describe(fw::TypeBuilder<Character>& t);

  int32_t characterSequenceNumber = 0;  // index in the shop's row, set by the shop
  std::string characterName;            // upper-cased when the component wakes
  int32_t price = 0;                    // coins
  bool isFree = false;

  // Upper-cases the name; a template without a name is a scene error.
  void Awake() override;

  // Free, or bought (its stored flag is 1).
  bool IsUnlocked() const;
  // True when the character is owned, now or already; false, with nothing
  // changed, when the wallet holds less than the price. A purchase saves the
  // flag and the reduced balance to disk at once, in one write.
  bool Unlock();
};
